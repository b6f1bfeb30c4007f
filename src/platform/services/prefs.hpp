// Persistent key -> 32-bit integer store (saved progress and settings).
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ragbrawl {

class PrefError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct PrefWrite {
    std::string_view key;
    std::int32_t value;
};

// The values one key may hold. The store knows no key of its own: whoever owns the keys hands
// it their table (`PrefStore::keep_in_ranges`).
struct PrefRange {
    std::string_view key;
    std::int32_t min = 0;
    std::int32_t max = 0;

    constexpr bool holds(std::int64_t value) const { return value >= min && value <= max; }
    constexpr std::int32_t nearest(std::int64_t value) const {
        return value < min ? min : value > max ? max : static_cast<std::int32_t>(value);
    }
};

// The durable layer under the store: SQLite on desktops; other platforms bring their own.
class PrefBackend {
public:
    virtual ~PrefBackend() = default;
    // Every key and value held when the store opened (called once).
    virtual std::vector<std::pair<std::string, std::int32_t>> load_all() = 0;
    // Writes every entry of `batch` or none of them. Returns false, with `error` saying why, when
    // the batch could not be made durable (locked, full disk, I/O error); nothing then changed.
    virtual bool commit(std::span<const PrefWrite> batch, std::string& error) = 0;
    // The longest a commit may wait for another holder of the storage. A frame can afford a few
    // milliseconds; the last save before exiting can afford more.
    virtual void set_wait(std::chrono::milliseconds wait) = 0;
    // True when the storage holds progress in a format a newer build wrote: what could be read
    // was loaded, and every commit is refused so that nothing is written over it.
    virtual bool written_by_newer_build() const { return false; }
};

// Saved integers with an in-memory copy above the durable layer. Reads never touch the storage.
// A write is committed before `set_int` returns; inside a `Batch` the writes commit together when
// the batch ends, all or nothing. A commit that fails keeps its writes pending, the game goes on
// with the new values, and later commits (or `retry_if_due`) try again; `stored_int` tells what
// the storage actually holds, so callers can avoid showing what is not saved yet.
class PrefStore {
public:
    enum class Access {
        ReadWrite,  // creates the file; a damaged one is moved aside (never deleted)
        ReadOnly,   // reads what is there, creates and repairs nothing (another copy owns it)
    };
    // Opens or creates the SQLite store at `file` (parent folders are created). Throws PrefError
    // when the file cannot be opened or created at all. `":memory:"` gives a private in-memory
    // store.
    static std::unique_ptr<PrefStore> open(const std::filesystem::path& file, Access access = Access::ReadWrite);
    PrefStore(std::unique_ptr<PrefBackend> backend, std::filesystem::path path, std::string notice);
    ~PrefStore();
    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;

    // The latest value, saved or pending; a key that was never written reads 0.
    std::int32_t get_int(std::string_view key) const;
    bool has(std::string_view key) const;
    void set_int(std::string_view key, std::int32_t value);
    // All keys with their latest values, in key order.
    std::vector<std::pair<std::string, std::int32_t>> list() const;

    // From now on every key of `ranges` holds only values inside its range: a value the storage
    // holds outside it reads as the nearest end (listed once in `notice`; the storage keeps it
    // until the key is written), and a write beyond it stores the nearest end.
    void keep_in_ranges(std::span<const PrefRange> ranges);
    // The range `keep_in_ranges` gave `key`, or null.
    const PrefRange* range_of(std::string_view key) const;

    // Writes made while a batch is open commit as one transaction when the outermost batch ends.
    class [[nodiscard]] Batch {
    public:
        explicit Batch(PrefStore& store) : store_(store) { ++store_.batch_depth_; }
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        PrefStore& store_;
    };
    Batch batch() { return Batch(*this); }

    // What the durable layer holds for `key` (0 when it holds nothing).
    std::int32_t stored_int(std::string_view key) const;
    // True while some write is not durable yet (for `key`: while its latest value is not).
    bool unsaved() const { return !dirty_.empty(); }
    bool unsaved(std::string_view key) const;
    std::size_t unsaved_count() const { return dirty_.size(); }
    // Why the last commit failed; empty once everything is saved.
    const std::string& save_error() const { return save_error_; }
    // Commits what is pending now, waiting up to `wait` for the storage. True when all is saved.
    bool flush(std::chrono::milliseconds wait = kFrameWait);
    // Called once a frame: retries pending writes when the last attempt is long enough ago.
    void retry_if_due();
    // One line when saving starts failing and one when it works again, for the log; empty otherwise.
    std::optional<std::string> take_status_line();
    void set_retry_interval(std::chrono::milliseconds interval) { retry_interval_ = interval; }

    // Called after each write has been committed (never for a failed one); tools use it to know
    // which writes a crash must not lose.
    using WriteObserver = std::function<void(std::string_view key, std::int32_t value)>;
    void set_write_observer(WriteObserver observer) { write_observer_ = std::move(observer); }
    // Writes asked for so far (committed or not): the game state's snapshots hold no saves, so
    // a frame that wrote is one they cannot play again.
    std::uint64_t writes() const { return writes_; }

    const std::filesystem::path& path() const { return path_; }
    // Non-empty when opening had to move a damaged file aside, or saved values were out of range.
    const std::string& notice() const { return notice_; }
    // The storage belongs to a newer build of the game: nothing is saved until this one updates.
    bool written_by_newer_build() const { return backend_->written_by_newer_build(); }

    // How long a commit made during a frame may wait for a busy storage.
    static constexpr std::chrono::milliseconds kFrameWait{2};
    // How long closing the store may wait for a busy storage: nothing frame-bound is left to stall,
    // and what is still pending would otherwise be lost.
    static constexpr std::chrono::milliseconds kCloseWait{2000};
    static constexpr std::chrono::milliseconds kDefaultRetryInterval{250};

private:
    struct Entry {
        std::int32_t value = 0;   // latest
        std::int32_t stored = 0;  // what the durable layer holds
        bool in_storage = false;
        bool dirty = false;
    };
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using Clock = std::chrono::steady_clock;

    // Commits the pending writes unless a recent attempt failed and no retry is due yet.
    void commit_pending(bool forced);

    std::unique_ptr<PrefBackend> backend_;
    std::filesystem::path path_;
    std::string notice_;
    std::unordered_map<std::string, Entry, Hash, std::equal_to<>> entries_;
    std::vector<const std::string*> dirty_;  // keys of entries_ with unsaved values, in write order
    std::vector<PrefWrite> batch_;           // reused for each commit
    int batch_depth_ = 0;
    std::string save_error_;
    bool failing_ = false;
    std::optional<std::string> status_line_;
    Clock::time_point last_failure_{};
    std::chrono::milliseconds retry_interval_ = kDefaultRetryInterval;
    WriteObserver write_observer_;
    std::uint64_t writes_ = 0;
    std::vector<PrefRange> ranges_;
};

// $XDG_DATA_HOME/ragbrawl, else $HOME/.local/share/ragbrawl, else ./ragbrawl-data.
std::filesystem::path default_data_dir();
// The store file inside a data directory.
std::filesystem::path prefs_file_in(const std::filesystem::path& data_dir);

}  // namespace ragbrawl
