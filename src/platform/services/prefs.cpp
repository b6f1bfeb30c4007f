/*
 * Holds saved integers in a map and passes changes on to a `PrefBackend`. `set_int` marks an entry
 * dirty and lists its key in `dirty_`; `commit_pending` turns that list into one batch and clears
 * it only when the backend accepts it. Closing a batch, `flush` and `retry_if_due` all lead to
 * that function, and only `flush` overrides the retry interval. An open batch holds every commit
 * back. The free functions at the end choose where the data lives.
 */
#include "platform/services/prefs.hpp"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace ragbrawl {

namespace fs = std::filesystem;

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

// `flush` forces the attempt, so the last save is tried even when a failure moments ago would
// still hold back an ordinary commit.
PrefStore::~PrefStore() {
    if (unsaved()) flush(kCloseWait);
}

// Closing an inner batch takes the depth from 2 to 1 and commits nothing. The outermost commit is
// not forced, so soon after a failure the writes stay pending for a later retry.
PrefStore::Batch::~Batch() {
    if (--store_.batch_depth_ == 0) store_.commit_pending(false);
}

std::int32_t PrefStore::get_int(std::string_view key) const {
    const auto it = entries_.find(key);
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
    ++writes_;
    // Clamped before the entry is touched, so memory and storage get the same number: with a range
    // of 0 to 10, writing 15 records 10.
    if (const PrefRange* range = range_of(key)) value = range->nearest(value);
    auto it = entries_.find(key);
    if (it == entries_.end()) it = entries_.emplace(std::string(key), Entry{}).first;
    Entry& e = it->second;
    e.value = value;
    // A key already pending keeps its first place in the list, so a batch never names it twice.
    if (!e.dirty) {
        e.dirty = true;
        // The pointer stays valid because an `unordered_map` does not move its nodes when it
        // rehashes, and no entry is ever erased.
        dirty_.push_back(&it->first);
    }
    if (batch_depth_ == 0) commit_pending(false);
}

// `forced` skips the retry interval but not an open batch.
void PrefStore::commit_pending(bool forced) {
    if (dirty_.empty() || batch_depth_ > 0) return;
    // While the storage refuses, a frame pays for one attempt per retry interval, not per write.
    if (failing_ && !forced && Clock::now() - last_failure_ < retry_interval_) return;
    batch_.clear();
    // Values are looked up now, not when they were written: a key set to 3 and then 5 inside a
    // batch commits only 5.
    for (const std::string* key : dirty_) batch_.push_back({*key, entries_.find(*key)->second.value});
    std::string error;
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
        // Comes last, when the entries are already clean, so an observer that reads the store sees
        // these writes as saved.
        if (write_observer_)
            for (const PrefWrite& w : batch_) write_observer_(w.key, w.value);
        return;
    }
    std::string keys;
    for (const PrefWrite& w : batch_) keys += (keys.empty() ? "'" : ", '") + std::string(w.key) + "'";
    save_error_ = "cannot save " + keys + " in " + path_.string() + ": " + error;
    last_failure_ = Clock::now();
    // Only the first failure of a run sets the status line; later ones refresh `save_error_` and
    // the time the retry interval counts from.
    if (!failing_) {
        failing_ = true;
        status_line_ = "saved progress: " + save_error_ + "; progress is not being saved until this clears";
    }
}

bool PrefStore::flush(std::chrono::milliseconds wait) {
    if (dirty_.empty()) return true;
    if (batch_depth_ > 0) return false;
    backend_->set_wait(wait);
    commit_pending(true);
    // Back to the short wait, or later commits made during a frame could stall it for as long as
    // this one.
    backend_->set_wait(kFrameWait);
    return dirty_.empty();
}

void PrefStore::retry_if_due() {
    if (!dirty_.empty()) commit_pending(false);
}

std::optional<std::string> PrefStore::take_status_line() { return std::exchange(status_line_, std::nullopt); }

const PrefRange* PrefStore::range_of(std::string_view key) const {
    const auto it = std::find_if(ranges_.begin(), ranges_.end(), [&](const PrefRange& r) { return r.key == key; });
    return it == ranges_.end() ? nullptr : &*it;
}

// Copies the table but not the characters behind its keys, which must outlive the store. A second
// call replaces the first table and adds to `notice_`.
void PrefStore::keep_in_ranges(std::span<const PrefRange> ranges) {
    ranges_.assign(ranges.begin(), ranges.end());
    std::string found;
    for (const PrefRange& range : ranges_) {
        const auto it = entries_.find(range.key);
        if (it == entries_.end() || range.holds(it->second.value)) continue;
        Entry& e = it->second;
        const std::int32_t nearest = range.nearest(e.value);
        found += (found.empty() ? "" : ", ") +
                 ("'" + std::string(range.key) + "' " + std::to_string(e.value) + " as " + std::to_string(nearest) +
                  " (" + std::to_string(range.min) + " to " + std::to_string(range.max) + ")");
        e.value = nearest;
        // A clean entry stays clean, with `stored_int` agreeing with `get_int`. A dirty one keeps
        // its old `stored`, and its next commit writes the clamped value.
        if (!e.dirty) e.stored = nearest;
    }
    if (found.empty()) return;
    notice_ +=
        (notice_.empty() ? "" : " ") + ("Saved values in " + path_.string() +
                                        " outside their ranges were read as the nearest valid value: " + found + ".");
}

std::vector<std::pair<std::string, std::int32_t>> PrefStore::list() const {
    std::vector<std::pair<std::string, std::int32_t>> out;
    out.reserve(entries_.size());
    for (const auto& [key, e] : entries_) out.emplace_back(key, e.value);
    std::sort(out.begin(), out.end());
    return out;
}

// ---------------------------------------------------------------------------------------------
// Where the store lives

fs::path default_data_dir() {
    // A relative or empty value is passed over, so the folder does not depend on where the game
    // was started.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && fs::path(xdg).is_absolute())
        return fs::path(xdg) / "ragbrawl";
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return fs::path(home) / ".local" / "share" / "ragbrawl";
    return fs::path(".") / "ragbrawl-data";
}

fs::path prefs_file_in(const fs::path& data_dir) { return data_dir / "prefs.sqlite3"; }

}  // namespace ragbrawl
