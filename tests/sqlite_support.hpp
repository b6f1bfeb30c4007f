// Saved-progress files read and changed behind the game's store, for the tests that damage,
// lock or inspect them.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

namespace ragbrawl {

// Runs SQL on a file through a plain connection, bypassing the store. `keep_wal` leaves the log
// beside the file instead of folding it in on close.
inline void raw_exec(const std::filesystem::path& file, const std::string& sql, bool keep_wal = false) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    const std::string message = error ? error : "";
    sqlite3_free(error);
    if (keep_wal) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

// Makes the store's table refuse, from now on, every row for which `refused` (SQL over `key` and
// `value`) holds, as a storage that fails writes would. Rows already there must not match. The
// table keeps its columns, so the store still opens the file; `allow_writes` undoes it.
inline void refuse_writes(const std::filesystem::path& file, const std::string& refused) {
    raw_exec(file,
             "BEGIN; ALTER TABLE prefs RENAME TO prefs_before;"
             "CREATE TABLE prefs(key TEXT NOT NULL PRIMARY KEY, value INTEGER NOT NULL,"
             " CONSTRAINT refused_by_test CHECK(NOT (" +
                 refused +
                 ")));"
                 "INSERT INTO prefs SELECT key, value FROM prefs_before; DROP TABLE prefs_before; COMMIT;");
}

inline void allow_writes(const std::filesystem::path& file) {
    raw_exec(file,
             "BEGIN; ALTER TABLE prefs RENAME TO prefs_before;"
             "CREATE TABLE prefs(key TEXT NOT NULL PRIMARY KEY, value INTEGER NOT NULL);"
             "INSERT INTO prefs SELECT key, value FROM prefs_before; DROP TABLE prefs_before; COMMIT;");
}

}  // namespace ragbrawl
