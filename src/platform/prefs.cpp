/*
 * Keeps integer settings in memory in front of a storage backend, and runs the `prefs` command on
 * the same store. The constructor loads what the backend holds; after that, reads are answered
 * from the entries alone, while a write marks its entry dirty and normally goes out at once, or
 * when the outermost batch ends. A refused commit leaves its entries dirty, so a later write,
 * retry_if_due() or flush() sends them again. The command checks its arguments before it touches
 * the data folder.
 */
#include "platform/prefs.hpp"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <limits>
#include <ostream>
#include <system_error>

#include "platform/data_dir.hpp"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view usage_line = "usage: ragbrawl prefs list | get KEY | set KEY VALUE";

// Empty on success, else the problem with `text` as a 32-bit decimal value.
std::string parse_int32(const std::string& text, std::int32_t& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The whole text must be used up: "12x" stops at the x and is refused, as are an empty text
    // and "+5", since from_chars takes no plus sign.
    if (ec == std::errc{} && ptr == end) return {};
    // On overflow from_chars still moves past all the digits, so "99999999999" gets the range
    // message and "99999999999x" the one below.
    if (ec == std::errc::result_out_of_range && ptr == end) {
        return "value \"" + text + "\" is outside the 32-bit range (" +
               std::to_string(std::numeric_limits<std::int32_t>::min()) + " to " +
               std::to_string(std::numeric_limits<std::int32_t>::max()) + ")";
    }
    return "value \"" + text + "\" is not a whole decimal number";
}

// A key as typed, safe to print: control and non-ASCII bytes as \xNN.
std::string printable(std::string_view key) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (const char ch : key) {
        const auto c = static_cast<unsigned char>(ch);
        // The backslash is escaped too, so a typed \x41 comes out as \x5cx41 and can't pass for an
        // escaped byte.
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            out += ch;
        } else {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The store above its durable layer

PrefStore::PrefStore(std::unique_ptr<PrefBackend> backend, fs::path path, std::string notice)
    : backend_(std::move(backend)), path_(std::move(path)), notice_(std::move(notice)) {
    for (auto& [key, value] : backend_->load_all()) {
        Entry& e = entries_[std::move(key)];
        e.value = e.stored = value;
        e.in_storage = true;
    }
    // The game keeps a handful of keys; commits then never allocate.
    dirty_.reserve(16);
    batch_.reserve(16);
}

PrefStore::~PrefStore() {
    if (unsaved()) flush(kCloseWait);
}

PrefStore::Batch::~Batch() {
    // The count drops first because commit_pending() does nothing while it is above zero; with
    // nested batches only the outermost one's end commits. The store must outlive its batches.
    if (--store_.batch_depth_ == 0) store_.commit_pending(false);
}

std::int32_t PrefStore::get_int(std::string_view key) const {
    const auto it = entries_.find(key);
    // A missing key reads as 0, the same as a stored 0; has() tells them apart. The value may not
    // have reached storage yet.
    return it == entries_.end() ? 0 : it->second.value;
}

bool PrefStore::has(std::string_view key) const { return entries_.find(key) != entries_.end(); }

std::int32_t PrefStore::stored_int(std::string_view key) const {
    const auto it = entries_.find(key);
    return it == entries_.end() || !it->second.in_storage ? 0 : it->second.stored;
}

bool PrefStore::unsaved(std::string_view key) const {
    const auto it = entries_.find(key);
    return it != entries_.end() && it->second.dirty;
}

void PrefStore::set_int(std::string_view key, std::int32_t value) {
    auto it = entries_.find(key);
    if (it == entries_.end()) it = entries_.emplace(std::string(key), Entry{}).first;
    Entry& e = it->second;
    e.value = value;
    // A key is queued once however often it is set: 3 and then 5 within a batch makes one write,
    // of 5, because the commit reads the entry's value at that time. The queue points at the map's
    // own key, so a queued entry must not be erased.
    if (!e.dirty) {
        e.dirty = true;
        dirty_.push_back(&it->first);
    }
    if (batch_depth_ == 0) commit_pending(false);
}

void PrefStore::commit_pending(bool forced) {
    if (dirty_.empty() || batch_depth_ > 0) return;
    // While the storage refuses, a frame pays for one attempt per retry interval, not per write.
    if (failing_ && !forced && Clock::now() - last_failure_ < retry_interval_) return;
    batch_.clear();
    for (const std::string* key : dirty_) batch_.push_back({*key, entries_.find(*key)->second.value});
    std::string error;
    // The entries count as stored only once the backend has accepted the batch; on refusal the
    // queue stays whole for the next attempt.
    if (backend_->commit(batch_, error)) {
        for (const PrefWrite& w : batch_) {
            Entry& e = entries_.find(w.key)->second;
            e.stored = w.value;
            e.in_storage = true;
            e.dirty = false;
        }
        dirty_.clear();
        if (failing_) {
            failing_ = false;
            save_error_.clear();
            status_line_ = "saved progress: written to " + path_.string() + " again";
        }
        // Observers hear only of writes that were accepted, after the entries and the queue are up
        // to date.
        if (write_observer_)
            for (const PrefWrite& w : batch_) write_observer_(w.key, w.value);
        return;
    }
    std::string keys;
    for (const PrefWrite& w : batch_) keys += (keys.empty() ? "'" : ", '") + std::string(w.key) + "'";
    save_error_ = "cannot save " + keys + " in " + path_.string() + ": " + error;
    // Every failure restarts the retry interval, a forced attempt's too.
    last_failure_ = Clock::now();
    // Only the change from working to failing raises a status line; repeated failures just renew
    // save_error_.
    if (!failing_) {
        failing_ = true;
        status_line_ = "saved progress: " + save_error_ + "; progress is not being saved until this clears";
    }
}

// Makes one attempt even inside the retry interval, letting the backend wait up to `wait`, then
// puts the short per-frame wait back. True means nothing is left unsaved; inside a batch it
// returns false without trying.
bool PrefStore::flush(std::chrono::milliseconds wait) {
    if (dirty_.empty()) return true;
    if (batch_depth_ > 0) return false;
    backend_->set_wait(wait);
    commit_pending(true);
    backend_->set_wait(kFrameWait);
    return dirty_.empty();
}

// Without this call, a refused write would stay unsaved until the next set_int() or flush(). The
// retry interval still holds.
void PrefStore::retry_if_due() {
    if (!dirty_.empty()) commit_pending(false);
}

// Hands each line out once; a newer one replaces a line not yet taken.
std::optional<std::string> PrefStore::take_status_line() { return std::exchange(status_line_, std::nullopt); }

std::vector<std::pair<std::string, std::int32_t>> PrefStore::list() const {
    std::vector<std::pair<std::string, std::int32_t>> out;
    out.reserve(entries_.size());
    for (const auto& [key, e] : entries_) out.emplace_back(key, e.value);
    std::sort(out.begin(), out.end());
    return out;
}

// ---------------------------------------------------------------------------------------------
// Where the store lives, and the command-line verb

fs::path default_data_dir() {
    // A relative or empty XDG_DATA_HOME is passed over, as if unset.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && fs::path(xdg).is_absolute())
        return fs::path(xdg) / "ragbrawl";
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return fs::path(home) / ".local" / "share" / "ragbrawl";
    return fs::path(".") / "ragbrawl-data";
}

fs::path prefs_file_in(const fs::path& data_dir) { return data_dir / "prefs.sqlite3"; }

// Returns 0 on success, 2 for bad usage or a DataDirError, and 1 when saving or anything else
// fails.
int run_prefs_command(const std::vector<std::string>& args, const fs::path& data_dir,
                      std::span<const std::string_view> known_keys, std::ostream& out, std::ostream& err) {
    const auto usage = [&](const std::string& problem) {
        err << "prefs: " << problem << '\n' << usage_line << '\n';
        return 2;
    };
    if (args.empty()) return usage("missing command");
    const std::string& command = args[0];
    std::int32_t value = 0;
    if (command == "list") {
        if (args.size() != 1) return usage("'list' takes no arguments");
    } else if (command == "get") {
        if (args.size() != 2) return usage("'get' takes exactly one KEY");
    } else if (command == "set") {
        if (args.size() != 3) return usage("'set' takes exactly KEY and VALUE");
        // Only `set` insists on a known key; `get` prints 0 for one that isn't there.
        if (std::find(known_keys.begin(), known_keys.end(), args[1]) == known_keys.end()) {
            std::string names;
            for (std::string_view k : known_keys) names += (names.empty() ? "" : ", ") + std::string(k);
            return usage("unknown key '" + printable(args[1]) + "' (the game saves: " + names + ")");
        }
        if (const std::string problem = parse_int32(args[2], value); !problem.empty()) return usage(problem);
    } else {
        return usage("unknown command '" + command + "'");
    }
    if (args.size() > 1 && args[1].empty()) return usage("KEY must not be empty");

    try {
        // Writing needs the folder to itself; reading works beside a running game, which then
        // owns the file (nothing is created or repaired under it).
        std::unique_ptr<DataDirLock> lock =
            command == "set" ? DataDirLock::acquire(data_dir) : DataDirLock::try_acquire(data_dir);
        // Declared after the lock, the store is destroyed first, so its closing flush still runs
        // under the lock.
        const auto store = PrefStore::open(prefs_file_in(data_dir),
                                           lock ? PrefStore::Access::ReadWrite : PrefStore::Access::ReadOnly);
        // Notices go to `err`, which leaves `out` with nothing but the values asked for.
        if (!store->notice().empty()) err << store->notice() << '\n';
        if (command == "list") {
            for (const auto& [key, v] : store->list()) out << key << ' ' << v << '\n';
        } else if (command == "get") {
            out << store->get_int(args[1]) << '\n';
        } else {
            store->set_int(args[1], value);
            // set_int() has already tried to commit; if that worked this returns true at once,
            // otherwise it tries again with the closing wait.
            if (!store->flush(PrefStore::kCloseWait)) {
                err << "prefs: " << store->save_error() << '\n';
                return 1;
            }
        }
    } catch (const DataDirError& e) {
        err << "prefs: " << e.what() << '\n';
        return 2;
    } catch (const std::exception& e) {
        err << "prefs: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
