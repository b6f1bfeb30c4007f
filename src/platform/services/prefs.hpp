// Persistent key -> 32-bit integer store (saved progress and settings).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace ragbrawl {

class PrefError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// SQLite-backed store with an in-memory cache. Every write is committed before `set_int`
// returns. A damaged file is moved aside (never deleted) and a fresh store is started; the
// notice says where the old file went.
class PrefStore {
public:
    // Opens or creates the store at `file` (parent folders are created). Throws PrefError when
    // the file cannot be opened or created at all. `":memory:"` gives a private in-memory store.
    static std::unique_ptr<PrefStore> open(const std::filesystem::path& file);
    ~PrefStore();
    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;

    // A key that was never written reads 0.
    std::int32_t get_int(std::string_view key) const;
    bool has(std::string_view key) const;
    // Throws PrefError if the write could not be committed; the cache then keeps the old value.
    void set_int(std::string_view key, std::int32_t value);
    // All keys in key order.
    std::vector<std::pair<std::string, std::int32_t>> list() const;
    // Called after each write has been committed (never for a failed one); tools use it to know
    // which writes a crash must not lose.
    using WriteObserver = std::function<void(std::string_view key, std::int32_t value)>;
    void set_write_observer(WriteObserver observer) { write_observer_ = std::move(observer); }

    const std::filesystem::path& path() const { return path_; }
    // Non-empty when opening had to move a damaged file aside.
    const std::string& notice() const { return notice_; }

private:
    PrefStore() = default;
    void open_db();
    void close_db();
    void load_cache();

    std::filesystem::path path_;
    std::string notice_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, std::int32_t, Hash, std::equal_to<>> cache_;
    WriteObserver write_observer_;
};

// $XDG_DATA_HOME/ragbrawl, else $HOME/.local/share/ragbrawl, else ./ragbrawl-data.
std::filesystem::path default_data_dir();
// The store file inside a data directory.
std::filesystem::path prefs_file_in(const std::filesystem::path& data_dir);

}  // namespace ragbrawl
