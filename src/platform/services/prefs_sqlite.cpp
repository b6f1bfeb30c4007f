// The desktop's durable layer for saved preferences: one SQLite file in write-ahead-log mode.
#include "platform/services/prefs_sqlite.hpp"

#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <limits>
#include <mutex>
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

enum class Room { Enough, Disk, Quota, FileSize };

// Whether a failed write is one that more room would have let through, and which room. SQLite's
// errno is only fresh for I/O results and may have been overwritten since, so the file-size
// limit and the free space are looked at too.
Room lack_of_room(sqlite3* db, const fs::path& file) {
    const int rc = sqlite3_extended_errcode(db) & 0xff;
    if (rc != SQLITE_FULL && rc != SQLITE_IOERR && rc != SQLITE_CANTOPEN) return Room::Enough;
    const int error = rc == SQLITE_FULL ? ENOSPC : sqlite3_system_errno(db);
    if (error == EDQUOT) return Room::Quota;
    // A page of the log, with its frame header, and some.
    constexpr std::uintmax_t kWriteSize = 8192;
    rlimit limit{};
    if (error == EFBIG) return Room::FileSize;
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        for (const char* suffix : {"", "-wal", "-shm"}) {
            std::error_code ec;
            const std::uintmax_t size = fs::file_size(file.string() + suffix, ec);
            if (!ec && size + kWriteSize > limit.rlim_cur) return Room::FileSize;
        }
    }
    struct statvfs disk {};
    if (error == ENOSPC ||
        (::statvfs(file.parent_path().c_str(), &disk) == 0 && disk.f_bavail * disk.f_frsize < kWriteSize))
        return Room::Disk;
    return Room::Enough;
}

// SQLite's message, or for a lack of room one that says which room and where.
std::string failure_text(sqlite3* db, const fs::path& file) {
    const std::string folder = file.parent_path().string();
    switch (lack_of_room(db, file)) {
        case Room::Disk:
            return "the disk is full (no space left for the folder " + folder + ")";
        case Room::Quota:
            return "the disk quota is used up (no space left for the folder " + folder + ")";
        case Room::FileSize:
            return "the file-size limit of this process is reached (ulimit -f) in the folder " + folder;
        case Room::Enough:
            break;
    }
    return sqlite3_errmsg(db);
}

std::string column_string(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    if (text == nullptr) return {};
    return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)));
}

// Corruption codes mean the file is damaged; anything else (I/O, permissions, locks) is an error
// the caller must see, because moving a healthy but unreachable file aside would lose it.
[[noreturn]] void fail(sqlite3* db, int rc, const std::string& where) {
    if (is_damage_code(rc)) throw StoreDamage{sqlite3_errmsg(db)};
    throw PrefError("cannot use preference store " + where + ": " + failure_text(db, where));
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
// Nothing but the table and the index of its key may be there: a trigger, a view or another
// table could change or hide what the game saves.
bool check_schema(sqlite3* db, const std::string& where) {
    bool has_table = false;
    std::string other;
    each_row(db, "SELECT type, name, tbl_name FROM sqlite_master", where, [&](sqlite3_stmt* stmt) {
        const std::string type = column_string(stmt, 0), name = column_string(stmt, 1);
        if (type == "table" && name == "prefs") {
            has_table = true;
        } else if (!(type == "index" && name == "sqlite_autoindex_prefs_1" && column_string(stmt, 2) == "prefs") &&
                   other.empty()) {
            other = type + " " + shown(name);
        }
    });
    if (!has_table) {
        if (!other.empty()) throw StoreDamage{"it has no prefs table but holds " + other};
        return false;
    }
    if (!other.empty()) throw StoreDamage{"it holds " + other + " besides the prefs table"};

    struct Column {
        std::string name, type;
        bool not_null;
        int pk;
    };
    std::vector<Column> columns;
    each_row(db, "SELECT name, type, \"notnull\", pk FROM pragma_table_info('prefs') ORDER BY cid", where,
             [&](sqlite3_stmt* stmt) {
                 columns.push_back({column_string(stmt, 0), column_string(stmt, 1), sqlite3_column_int(stmt, 2) != 0,
                                    sqlite3_column_int(stmt, 3)});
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
        if (n > 10000)
            throw PrefError("preference store " + file.string() + " is damaged (" + reason +
                            ") and no free name is left to move it aside as " + base);
        target = base + "-" + std::to_string(n);
    }

    const auto move = [&](const fs::path& from, const fs::path& to) {
        std::error_code ec;
        fs::rename(from, to, ec);
        if (ec) {
            throw PrefError("preference store " + file.string() + " is damaged (" + reason + ") but " + from.string() +
                            " could not be moved to " + to.string() + ": " + ec.message());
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
// A save adds about a page to the log. Folding the log back into the file every few pages and
// cutting it down to about that size keeps it from ever filling a small disk; once the log is
// that long, a save needs no new room at all, as the log is written again from its start.
// Folding back waits for the disk twice, so a thread of its own does it from kLogPages on; only
// a log that outgrows it anyway (saves without a pause) is folded back by the save itself.
constexpr int kLogPages = 8;
constexpr int kLogPagesMost = 32;
constexpr int kLogBytesKept = 160 * 1024;

// Folds the log back into the file on its own thread and connection when nudged.
class LogFolder {
public:
    explicit LogFolder(fs::path file) : file_(std::move(file)), thread_([this] { run(); }) {}
    ~LogFolder() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    LogFolder(const LogFolder&) = delete;
    LogFolder& operator=(const LogFolder&) = delete;

    void nudge() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            due_ = true;
        }
        wake_.notify_one();
    }

    // Folds the log back now through `db`, after a fold-back the thread has under way. Restart,
    // not passive: it waits (the busy timeout) until no reader holds the log, so the next commit
    // writes the log again from its start; a passive fold could leave it growing past its bound
    // while the thread's fold overlapped the saves.
    static void fold_now(LogFolder* folder, sqlite3* db) {
        std::unique_lock<std::mutex> one_at_a_time;
        if (folder != nullptr) one_at_a_time = std::unique_lock<std::mutex>(folder->folding_);
        sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_RESTART, nullptr, nullptr);
    }

private:
    void run() {
        sqlite3* db = nullptr;
        // Without its own connection the saves fold the log back themselves (kLogPagesMost).
        // A first read opens the log; until then a checkpoint finds nothing to fold.
        if (sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr) != SQLITE_OK ||
            sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr) != SQLITE_OK) {
            sqlite3_close_v2(db);
            db = nullptr;
        }
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return due_ || stop_; });
            if (stop_) break;
            due_ = false;
            lock.unlock();
            // Passive: it never holds up a save; what it cannot fold now it folds when nudged again.
            if (db) {
                const std::lock_guard<std::mutex> one_at_a_time(folding_);
                sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            }
            lock.lock();
        }
        lock.unlock();
        sqlite3_close_v2(db);
    }

    fs::path file_;
    std::mutex mutex_;
    std::mutex folding_;
    std::condition_variable wake_;
    bool due_ = false;
    bool stop_ = false;
    std::thread thread_;  // last: it starts once the rest is set up
};

// Called by SQLite after each commit with the pages now in the log.
int on_log_grown(void* folder, sqlite3* db, const char* /*schema*/, int pages) {
    if (pages >= kLogPagesMost) {
        LogFolder::fold_now(static_cast<LogFolder*>(folder), db);
    } else if (pages >= kLogPages && folder != nullptr) {
        static_cast<LogFolder*>(folder)->nudge();
    }
    return SQLITE_OK;
}

// The file's name as an SQLite URI that opens it read-only and unlocked.
std::string immutable_uri(const fs::path& file) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (const char ch : file.string()) {
        const auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) != 0 || std::strchr("/-._~", ch) != nullptr) {
            uri += ch;
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    return uri + "?immutable=1";
}

class SqliteBackend final : public PrefBackend {
public:
    SqliteBackend(fs::path path, PrefStore::Access access) : path_(std::move(path)), access_(access) {}
    ~SqliteBackend() override { close(); }

    // Opens the file; StoreDamage when it is not a usable store, PrefError for anything else.
    void open();
    void close();
    // True when the store is read where nothing can be written: a read-only folder with no log
    // beside the file, which SQLite can only read when told that nobody changes it.
    bool unwritable_folder() const;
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
    bool try_commit(std::span<const PrefWrite> batch, std::string& error);

    fs::path path_;
    PrefStore::Access access_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    std::unique_ptr<LogFolder> folder_;
    std::vector<std::pair<std::string, std::int32_t>> rows_;
    bool out_of_room_ = false;
};

void SqliteBackend::open() {
    const std::string where = path_.string();
    const bool in_memory = path_.native() == memory_path;
    const bool read_only = access_ == PrefStore::Access::ReadOnly;
    // A link in place of the file would have SQLite write its log beside the target.
    int flags = (read_only ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) | SQLITE_OPEN_NOFOLLOW;
    std::string name = where;
    if (read_only && !in_memory && unwritable_folder()) {
        name = immutable_uri(path_);
        flags |= SQLITE_OPEN_URI;
    }
    const int rc = sqlite3_open_v2(name.c_str(), &db_, flags, nullptr);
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
    run(db_, ("PRAGMA journal_size_limit=" + std::to_string(kLogBytesKept)).c_str(), where);
    if (!in_memory) {
        // A long log left by an earlier run (or an older version) may be what fills the disk:
        // fold it back and give its room back now. Busy or failing, it is tried again later.
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    }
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
    upsert_ =
        prepare("INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    commit_ = prepare("COMMIT");
    rollback_ = prepare("ROLLBACK");
    // From here on commits happen during frames: a busy file is a pending write, never a stall.
    sqlite3_busy_timeout(db_, static_cast<int>(PrefStore::kFrameWait.count()));
    if (!in_memory) folder_ = std::make_unique<LogFolder>(path_);
    sqlite3_wal_hook(db_, on_log_grown, folder_.get());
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

bool SqliteBackend::unwritable_folder() const {
    std::error_code ec;
    const fs::path log = path_.string() + "-wal";
    return ::access(path_.parent_path().c_str(), W_OK) != 0 && !fs::exists(fs::symlink_status(log, ec));
}

void SqliteBackend::close() {
    folder_.reset();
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
    const auto twice =
        std::adjacent_find(rows_.begin(), rows_.end(), [](const auto& a, const auto& b) { return a.first == b.first; });
    if (twice != rows_.end()) throw StoreDamage{"the key " + shown(twice->first) + " appears twice"};
}

bool SqliteBackend::abandon(std::string& error) {
    error = failure_text(db_, path_);
    out_of_room_ = lack_of_room(db_, path_) != Room::Enough;  // before the rollback resets the error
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
    if (try_commit(batch, error)) return true;
    if (!out_of_room_) return false;
    // Out of room while the log still had to grow: fold it back so that the next commit writes
    // it again from its start, in room it already has.
    LogFolder::fold_now(folder_.get(), db_);
    return try_commit(batch, error);
}

bool SqliteBackend::try_commit(std::span<const PrefWrite> batch, std::string& error) {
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

// Refuses, naming it, a store path SQLite would fail on with a vague message or mishandle: one
// too long for it, a link (its log would be made beside the target), anything but a plain file,
// or a file the store may not read (or, to write, not write).
void check_store_path(const fs::path& path, PrefStore::Access access) {
    const std::string where = path.string();
    // SQLite keeps the file's name and those of the files beside it ("-journal" the longest)
    // within its own limit.
    const std::size_t longest = static_cast<std::size_t>(sqlite3_vfs_find(nullptr)->mxPathname) - 8;
    if (where.size() > longest) {
        throw PrefError("the path of preference store " + where + " is " + std::to_string(where.size()) +
                        " characters long; the store can use at most " + std::to_string(longest) +
                        ": choose a data folder with a shorter path");
    }
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return;  // nothing there yet, or the folder is the problem: said later
    const auto refuse = [&](const std::string& what) {
        throw PrefError("preference store " + where + " is " + what +
                        ", not a plain file; nothing was read or written");
    };
    if (S_ISLNK(st.st_mode)) {
        std::error_code ec;
        const fs::path target = fs::read_symlink(path, ec);
        refuse("a symbolic link" + (ec ? std::string() : " to " + target.string()));
    }
    if (S_ISDIR(st.st_mode)) refuse("a folder");
    if (S_ISFIFO(st.st_mode)) refuse("a named pipe");
    if (S_ISSOCK(st.st_mode)) refuse("a socket");
    if (!S_ISREG(st.st_mode)) refuse("a device");
    if (::access(path.c_str(), R_OK) != 0)
        throw PrefError("cannot read preference store " + where + ": " + std::strerror(errno));
    if (access == PrefStore::Access::ReadWrite && ::access(path.c_str(), W_OK) != 0)
        throw PrefError("cannot write preference store " + where + ": " + std::strerror(errno));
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
    check_store_path(path, access);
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
    notice = "Preferences file " + path.string() + " was damaged (" + reason + "); it was moved to " + moved.string() +
             " and fresh preferences were started.";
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
