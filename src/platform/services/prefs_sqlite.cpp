// The desktop's durable layer for saved preferences: one SQLite file in write-ahead-log mode.
#include "platform/services/prefs_sqlite.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <ctime>
#include <limits>
#include <system_error>
#include <thread>

namespace ragbrawl {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view memory_path = ":memory:";
// Keys inside a damaged file can be arbitrarily long; messages show only the start.
constexpr std::size_t shown_key_limit = 60;

// Raised while opening when the file is not a usable store; open() then moves it aside.
struct StoreDamage {
    std::string reason;
};

bool is_damage_code(int rc) {
    switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
        return true;
    default:
        return false;
    }
}

std::string shown(std::string_view key) {
    if (key.size() <= shown_key_limit) return "'" + std::string(key) + "'";
    return "'" + std::string(key.substr(0, shown_key_limit)) + "...'";
}

std::string column_string(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    if (text == nullptr) return {};
    return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)));
}

// Corruption codes mean the file is damaged; anything else (I/O, permissions, locks) is an error
// the caller must see, because moving a healthy but unreachable file aside would lose it.
[[noreturn]] void fail(sqlite3* db, int rc, const std::string& where) {
    const std::string message = sqlite3_errmsg(db);
    if (is_damage_code(rc)) throw StoreDamage{message};
    throw PrefError("cannot use preference store " + where + ": " + message);
}

// Runs a fixed statement (no parameters) and hands each result row to `on_row`.
template <class OnRow>
void each_row(sqlite3* db, const char* sql, const std::string& where, OnRow&& on_row) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        fail(db, rc, where);
    }
    struct Finalize {
        sqlite3_stmt* stmt;
        ~Finalize() { sqlite3_finalize(stmt); }
    } finalize{stmt};
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) on_row(stmt);
    if (rc != SQLITE_DONE) fail(db, rc, where);
}

void run(sqlite3* db, const char* sql, const std::string& where) {
    each_row(db, sql, where, [](sqlite3_stmt*) {});
}

bool same_word(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// True when the file already holds the prefs table; false when it is empty and needs one.
bool check_schema(sqlite3* db, const std::string& where) {
    bool has_table = false;
    std::string other;
    each_row(db, "SELECT type, name FROM sqlite_master", where, [&](sqlite3_stmt* stmt) {
        if (column_string(stmt, 0) == "table" && column_string(stmt, 1) == "prefs") {
            has_table = true;
        } else if (other.empty()) {
            other = column_string(stmt, 0) + " '" + column_string(stmt, 1) + "'";
        }
    });
    if (!has_table) {
        if (!other.empty()) throw StoreDamage{"it has no prefs table but holds " + other};
        return false;
    }

    struct Column {
        std::string name, type;
        bool not_null;
        int pk;
    };
    std::vector<Column> columns;
    each_row(db, "SELECT name, type, \"notnull\", pk FROM pragma_table_info('prefs') ORDER BY cid", where,
             [&](sqlite3_stmt* stmt) {
                 columns.push_back({column_string(stmt, 0), column_string(stmt, 1),
                                    sqlite3_column_int(stmt, 2) != 0, sqlite3_column_int(stmt, 3)});
             });
    const bool right_shape = columns.size() == 2 && columns[0].name == "key" && same_word(columns[0].type, "TEXT") &&
                             columns[0].pk == 1 && columns[1].name == "value" &&
                             same_word(columns[1].type, "INTEGER") && columns[1].not_null && columns[1].pk == 0;
    if (!right_shape) {
        std::string found;
        for (const Column& c : columns) {
            if (!found.empty()) found += ", ";
            found += c.name + " " + c.type + (c.not_null ? " NOT NULL" : "") + (c.pk ? " PRIMARY KEY" : "");
        }
        throw StoreDamage{"its prefs table has the wrong columns (" + found + ")"};
    }
    return true;
}

bool path_taken(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

const std::string_view sibling_suffixes[] = {"-wal", "-shm", "-journal"};

// Renames the damaged file and its journal siblings to `<file>.damaged-YYYYMMDD-HHMMSS[-N]`.
fs::path move_aside(const fs::path& file, const std::string& reason) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = file.string() + ".damaged-" + stamp;

    const auto free_name = [](const std::string& name) {
        if (path_taken(name)) return false;
        for (std::string_view suffix : sibling_suffixes)
            if (path_taken(name + std::string(suffix))) return false;
        return true;
    };
    std::string target = base;
    for (int n = 2; !free_name(target); ++n) {
        if (n > 10000) throw PrefError("preference store " + file.string() + " is damaged (" + reason +
                                       ") and no free name is left to move it aside as " + base);
        target = base + "-" + std::to_string(n);
    }

    const auto move = [&](const fs::path& from, const fs::path& to) {
        std::error_code ec;
        fs::rename(from, to, ec);
        if (ec) {
            throw PrefError("preference store " + file.string() + " is damaged (" + reason + ") but " +
                            from.string() + " could not be moved to " + to.string() + ": " + ec.message());
        }
    };
    move(file, target);
    // A leftover log next to a fresh store would be replayed into it, so siblings must go too.
    for (std::string_view suffix : sibling_suffixes) {
        const fs::path sibling = file.string() + std::string(suffix);
        if (path_taken(sibling)) move(sibling, target + std::string(suffix));
    }
    return target;
}


// Opening may meet another connection mid-commit (a `prefs list` reading, a checkpoint); that
// is a short wait, not an error.
constexpr int kOpenWaitMs = 2000;

class SqliteBackend final : public PrefBackend {
public:
    SqliteBackend(fs::path path, PrefStore::Access access) : path_(std::move(path)), access_(access) {}
    ~SqliteBackend() override { close(); }

    // Opens the file; StoreDamage when it is not a usable store, PrefError for anything else.
    void open();
    void close();
    void keep_log_on_close() {
        if (db_) sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    }
    void forget_rows() { rows_.clear(); }

    std::vector<std::pair<std::string, std::int32_t>> load_all() override { return std::move(rows_); }
    bool commit(std::span<const PrefWrite> batch, std::string& error) override;
    void set_wait(std::chrono::milliseconds wait) override {
        if (db_) sqlite3_busy_timeout(db_, static_cast<int>(wait.count()));
    }

private:
    void load_rows();
    sqlite3_stmt* prepare(const char* sql);
    bool abandon(std::string& error);

    fs::path path_;
    PrefStore::Access access_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    std::vector<std::pair<std::string, std::int32_t>> rows_;
};

void SqliteBackend::open() {
    const std::string where = path_.string();
    const bool in_memory = path_.native() == memory_path;
    const bool read_only = access_ == PrefStore::Access::ReadOnly;
    const int flags = read_only ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    const int rc = sqlite3_open_v2(where.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        const std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        close();
        throw PrefError("cannot open or create preference store " + where + ": " + message);
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kOpenWaitMs);

    // Validate before switching to WAL: that switch rewrites the header of a file we may move aside.
    std::string integrity;
    each_row(db_, "PRAGMA quick_check", where, [&](sqlite3_stmt* stmt) {
        if (integrity.empty()) integrity = column_string(stmt, 0);
    });
    if (integrity != "ok") throw StoreDamage{"integrity check failed: " + integrity};
    const bool has_table = check_schema(db_, where);
    if (has_table) load_rows();
    if (read_only) return;

    if (!in_memory) {
        std::string mode;
        // Switching a new file to WAL needs it to itself, and SQLite answers "busy" at once
        // instead of waiting when another process is doing the same: wait here ourselves.
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(kOpenWaitMs);
        for (;;) {
            try {
                each_row(db_, "PRAGMA journal_mode=WAL", where,
                         [&](sqlite3_stmt* stmt) { mode = column_string(stmt, 0); });
                break;
            } catch (const PrefError&) {
                if ((sqlite3_extended_errcode(db_) & 0xff) != SQLITE_BUSY ||
                    std::chrono::steady_clock::now() >= give_up)
                    throw;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
        if (mode != "wal") {
            throw PrefError("cannot enable write-ahead logging for preference store " + where + " (mode stays '" +
                            mode + "')");
        }
    }
    // With WAL, NORMAL makes a commit a plain append to the log: it survives the process being
    // killed, only an OS crash can lose the last writes.
    run(db_, "PRAGMA synchronous=NORMAL", where);
    if (!has_table) {
        // Another process may be creating it at this moment: create under the write lock, and
        // only if it is still missing.
        run(db_, "BEGIN IMMEDIATE", where);
        run(db_, "CREATE TABLE IF NOT EXISTS prefs(key TEXT NOT NULL PRIMARY KEY, value INTEGER NOT NULL)", where);
        run(db_, "COMMIT", where);
        // The other process may have won and written already.
        if (check_schema(db_, where)) load_rows();
    }

    begin_ = prepare("BEGIN IMMEDIATE");
    upsert_ = prepare("INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    commit_ = prepare("COMMIT");
    rollback_ = prepare("ROLLBACK");
    // From here on commits happen during frames: a busy file is a pending write, never a stall.
    sqlite3_busy_timeout(db_, static_cast<int>(PrefStore::kFrameWait.count()));
}

sqlite3_stmt* SqliteBackend::prepare(const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        fail(db_, rc, path_.string());
    }
    return stmt;
}

void SqliteBackend::close() {
    for (sqlite3_stmt** s : {&begin_, &upsert_, &commit_, &rollback_}) {
        sqlite3_finalize(*s);
        *s = nullptr;
    }
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

void SqliteBackend::load_rows() {
    rows_.clear();
    each_row(db_, "SELECT key, value FROM prefs", path_.string(), [&](sqlite3_stmt* stmt) {
        if (sqlite3_column_type(stmt, 0) != SQLITE_TEXT) throw StoreDamage{"a key in its prefs table is not text"};
        std::string key = column_string(stmt, 0);
        if (sqlite3_column_type(stmt, 1) != SQLITE_INTEGER)
            throw StoreDamage{"the value of " + shown(key) + " is not an integer"};
        const sqlite3_int64 value = sqlite3_column_int64(stmt, 1);
        if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
            throw StoreDamage{"the value of " + shown(key) + " (" + std::to_string(value) +
                              ") is outside the 32-bit range"};
        rows_.emplace_back(std::move(key), static_cast<std::int32_t>(value));
    });
    std::sort(rows_.begin(), rows_.end());
    const auto twice = std::adjacent_find(rows_.begin(), rows_.end(),
                                          [](const auto& a, const auto& b) { return a.first == b.first; });
    if (twice != rows_.end()) throw StoreDamage{"the key " + shown(twice->first) + " appears twice"};
}

bool SqliteBackend::abandon(std::string& error) {
    error = sqlite3_errmsg(db_);
    if (!sqlite3_get_autocommit(db_)) {
        sqlite3_step(rollback_);
        sqlite3_reset(rollback_);
    }
    return false;
}

bool SqliteBackend::commit(std::span<const PrefWrite> batch, std::string& error) {
    if (!upsert_) {
        error = "the store was opened for reading only";
        return false;
    }
    int rc = sqlite3_step(begin_);
    sqlite3_reset(begin_);
    if (rc != SQLITE_DONE) return abandon(error);
    for (const PrefWrite& w : batch) {
        // A null data pointer would bind SQL NULL instead of the empty key.
        const char* text = w.key.data() != nullptr ? w.key.data() : "";
        rc = sqlite3_bind_text64(upsert_, 1, text, w.key.size(), SQLITE_STATIC, SQLITE_UTF8);
        if (rc == SQLITE_OK) rc = sqlite3_bind_int64(upsert_, 2, w.value);
        if (rc == SQLITE_OK) rc = sqlite3_step(upsert_);
        sqlite3_reset(upsert_);
        // The key binding points at the caller's memory.
        sqlite3_clear_bindings(upsert_);
        if (rc != SQLITE_DONE) return abandon(error);
    }
    rc = sqlite3_step(commit_);
    sqlite3_reset(commit_);
    if (rc != SQLITE_DONE) return abandon(error);
    return true;
}

}  // namespace

std::unique_ptr<PrefBackend> open_sqlite_prefs(const fs::path& file, PrefStore::Access access, fs::path& resolved,
                                               std::string& notice) {
    if (file.native() == memory_path) {
        resolved = file;
        auto backend = std::make_unique<SqliteBackend>(file, PrefStore::Access::ReadWrite);
        try {
            backend->open();
        } catch (const StoreDamage& damage) {
            throw PrefError("cannot set up in-memory preference store: " + damage.reason);
        }
        return backend;
    }
    if (file.empty()) throw PrefError("preference store path is empty");

    std::error_code ec;
    resolved = fs::absolute(file, ec);
    if (ec) throw PrefError("cannot resolve preference store path " + file.string() + ": " + ec.message());
    const fs::path& path = resolved;
    if (access == PrefStore::Access::ReadOnly) {
        // Nothing saved yet: an empty store, and no file is made for it.
        if (!path_taken(path)) return std::make_unique<SqliteBackend>(path, access);
        auto backend = std::make_unique<SqliteBackend>(path, access);
        try {
            backend->open();
        } catch (const StoreDamage& damage) {
            throw PrefError("preference store " + path.string() + " is damaged (" + damage.reason +
                            "); it is left as it is while another copy of the game uses it");
        }
        return backend;
    }
    if (path.has_parent_path()) {
        fs::create_directories(path.parent_path(), ec);
        if (ec) {
            throw PrefError("cannot create folder " + path.parent_path().string() + " for preference store " +
                            path.string() + ": " + ec.message());
        }
    }

    auto backend = std::make_unique<SqliteBackend>(path, access);
    std::string reason;
    try {
        backend->open();
        return backend;
    } catch (const StoreDamage& damage) {
        reason = damage.reason;
    }
    // Leave the damaged file and its log exactly as found: no checkpoint on close.
    backend->keep_log_on_close();
    backend->close();
    backend->forget_rows();
    const fs::path moved = move_aside(path, reason);
    notice = "Preferences file " + path.string() + " was damaged (" + reason + "); it was moved to " +
             moved.string() + " and fresh preferences were started.";
    try {
        backend->open();
    } catch (const StoreDamage& damage) {
        throw PrefError("fresh preference store " + path.string() + " is unusable: " + damage.reason);
    }
    return backend;
}

std::unique_ptr<PrefStore> PrefStore::open(const fs::path& file, Access access) {
    fs::path resolved;
    std::string notice;
    std::unique_ptr<PrefBackend> backend = open_sqlite_prefs(file, access, resolved, notice);
    return std::make_unique<PrefStore>(std::move(backend), std::move(resolved), std::move(notice));
}

}  // namespace ragbrawl
