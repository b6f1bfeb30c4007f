/*
 * Keeps all preferences as one JSON document under one key of a `KeyValueArea`. `open` must run
 * before the backend is used: it reads the area once, fills `stored_`, and decides whether commits
 * are allowed. Each commit then rewrites the whole document from `stored_` plus the batch. A text
 * that `decode_pref_document` rejects is first tried as a newer format and only then set aside as
 * damaged. Whenever the existing document must stay untouched, `refusal_` is set and commits fail
 * with that reason.
 */
#include "platform/services/prefs_keyvalue.hpp"

#include <limits>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

namespace ragbrawl {

using nlohmann::json;

namespace {

// Decoding accepts exactly this number. Raising it without also teaching `decode_pref_document`
// the old one would send existing documents down the damage path.
constexpr int kFormat = 1;
// Keys inside a damaged document can be arbitrarily long; messages show only the start.
constexpr std::size_t kShownKeyLimit = 60;

std::string shown(const std::string& key) {
    if (key.size() <= kShownKeyLimit) return "'" + key + "'";
    return "'" + key.substr(0, kShownKeyLimit) + "...'";
}

// The value as a 32-bit integer, or nothing when it is not an integer in that range.
std::optional<std::int32_t> as_int32(const json& v) {
    // Numbers written with a fraction or exponent, such as 3.0, are held as floating point and
    // fail here.
    if (!v.is_number_integer()) return std::nullopt;
    // The parser holds non-negative integers as unsigned. They are compared as such because one
    // above the signed 64-bit range would turn negative when read as `int64_t`:
    // 18446744073709551615 would pass as -1.
    if (v.is_number_unsigned()) {
        if (v.get<std::uint64_t>() > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    } else if (v.get<std::int64_t>() < std::numeric_limits<std::int32_t>::min() ||
               v.get<std::int64_t>() > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(v.get<std::int64_t>());
}

// A document of a later format than this build writes: the entries under "prefs" that are still
// 32-bit integers go to `out`; anything else in it is left for the build that wrote it. False
// when it is not such a document.
bool read_newer_document(const std::string& text, std::map<std::string, std::int32_t>& out) {
    out.clear();
    // With exceptions off, bad JSON gives a discarded value, which is not an object and so ends at
    // the next test.
    const json doc = json::parse(text, nullptr, false);
    if (!doc.is_object()) return false;
    const auto format = doc.find("format");
    if (format == doc.end() || !format->is_number_integer()) return false;
    // A negative format is held as signed and fails the first half; format 1 fails the second,
    // format 2 passes.
    if (!format->is_number_unsigned() || format->get<std::uint64_t>() <= static_cast<std::uint64_t>(kFormat))
        return false;
    const auto prefs = doc.find("prefs");
    // Still a newer document even with no readable entries, so the caller must protect it and not
    // treat it as damage.
    if (prefs == doc.end() || !prefs->is_object()) return true;
    for (auto it = prefs->begin(); it != prefs->end(); ++it)
        if (const std::optional<std::int32_t> v = as_int32(it.value())) out.emplace(it.key(), *v);
    return true;
}

// An empty `refusal_` means commits may write. `stored_` is the base for each of them, so it
// changes only after the area has taken a write.
class KeyValueBackend final : public PrefBackend {
public:
    KeyValueBackend(KeyValueArea& area, std::string key, WallClock clock)
        : area_(area), key_(std::move(key)), clock_(std::move(clock)) {
        if (!clock_) clock_ = [] { return std::time(nullptr); };
    }

    // Reads the document; returns the notice for the player (empty when all is well).
    std::string open() {
        std::optional<std::string> text;
        std::string error;
        // A failed read is not the same as an absent key: the first may hide real progress and
        // blocks commits, the second is a first start and allows them.
        if (!area_.get(key_, text, error)) {
            refusal_ = "cannot read " + where() + ": " + error;
            return "Saved progress cannot be read from " + where() + " (" + error +
                   "); the game plays on, but progress is not saved.";
        }
        if (!text) return {};
        const std::optional<std::string> damage = decode_pref_document(*text, stored_);
        if (!damage) return {};
        // Decoding adds entries as it goes, so a bad value late in the document leaves the earlier
        // ones here.
        stored_.clear();
        // Has to come before `set_aside`: decoding rejects every format but its own, so a newer
        // document arrives here looking damaged and would otherwise be moved away.
        if (read_newer_document(*text, stored_)) {
            newer_ = true;
            refusal_ = "your progress was saved by a newer version of Ragbrawl";
            return "Your progress was saved by a newer version of Ragbrawl. It is kept as it is, and nothing is "
                   "saved until this game updates.";
        }
        std::string aside;
        if (!set_aside(*text, aside, error)) {
            // Without the refusal, the next commit would write over the only copy of the damaged
            // text.
            refusal_ = "saved progress in " + where() + " is damaged (" + *damage + ") and could not be kept aside";
            return "Saved progress in " + where() + " is damaged (" + *damage + ") and could not be kept aside (" +
                   error + "); it is left as it is, and progress is not saved.";
        }
        return "Saved progress in " + where() + " was damaged (" + *damage + "); it was kept as '" + aside +
               "' and fresh progress was started.";
    }

    std::vector<std::pair<std::string, std::int32_t>> load_all() override { return {stored_.begin(), stored_.end()}; }

    bool commit(std::span<const PrefWrite> batch, std::string& error) override {
        if (!refusal_.empty()) {
            error = refusal_;
            return false;
        }
        // Works on a copy, so a failed write leaves `stored_` matching the area and a retry starts
        // from the same base.
        std::map<std::string, std::int32_t> next = stored_;
        for (const PrefWrite& w : batch) next.insert_or_assign(std::string(w.key), w.value);
        if (!area_.set(key_, encode_pref_document(next), error)) return false;  // one write: all or nothing
        stored_ = std::move(next);
        return true;
    }

    // The area answers at once: there is nobody to wait for.
    void set_wait(std::chrono::milliseconds) override {}

    bool written_by_newer_build() const override { return newer_; }

    std::string where() const { return area_.describe() + " ('" + key_ + "')"; }

private:
    // Copies the text to a free name, then removes the original. A failure on the way returns
    // before the removal, so the document is still under its own key.
    bool set_aside(const std::string& text, std::string& target, std::string& error) {
        const std::time_t now = clock_();
        std::tm local{};
        localtime_r(&now, &local);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
        const std::string base = key_ + ".damaged-" + stamp;
        target = base;
        std::optional<std::string> taken;
        // Tries the base name, then "-2", "-3" and so on. Two copies made within one second share
        // a stamp, and the suffix keeps them apart. The last name tried ends in "-10000".
        for (int n = 2;; ++n) {
            if (!area_.get(target, taken, error)) return false;
            if (!taken) break;
            if (n > 10000) {
                error = "no free name is left beside " + base;
                return false;
            }
            target = base + "-" + std::to_string(n);
        }
        if (!area_.set(target, text, error)) return false;
        area_.remove(key_);
        return true;
    }

    KeyValueArea& area_;
    std::string key_;
    WallClock clock_;
    std::map<std::string, std::int32_t> stored_;  // what the area holds, as last written
    std::string refusal_;  // why every commit is refused, when the document must not be written over
    bool newer_ = false;
};

}  // namespace

std::string encode_pref_document(const std::map<std::string, std::int32_t>& entries) {
    // Starts as an object so that no entries give `{}` and not `null`, which decoding would
    // reject. One entry gives `{"format":1,"prefs":{"coins":5}}`.
    json prefs = json::object();
    for (const auto& [key, value] : entries) prefs[key] = value;
    return json{{"format", kFormat}, {"prefs", std::move(prefs)}}.dump();
}

// Strict: the first problem found rejects the whole document. `out` may then hold the entries read
// before it, so callers must not use it after a failure.
std::optional<std::string> decode_pref_document(const std::string& text, std::map<std::string, std::int32_t>& out) {
    out.clear();
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::exception& e) {
        return std::string("it is not valid JSON: ") + e.what();
    }
    if (!doc.is_object()) return std::string("it is not a JSON object");
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "format" && it.key() != "prefs") return "it has an unknown field " + shown(it.key());
    const auto format = doc.find("format");
    if (format == doc.end() || !format->is_number_integer() || format->get<std::int64_t>() != kFormat)
        return "its format is not " + std::to_string(kFormat);
    const auto prefs = doc.find("prefs");
    if (prefs == doc.end() || !prefs->is_object()) return std::string("it has no prefs object");
    for (auto it = prefs->begin(); it != prefs->end(); ++it) {
        const json& v = it.value();
        // Tested apart from the range so that the message fits: 1.5 is "not an integer", while
        // 3000000000 is "outside the 32-bit range".
        if (!v.is_number_integer()) return "the value of " + shown(it.key()) + " is not an integer";
        const std::optional<std::int32_t> n = as_int32(v);
        if (!n) return "the value of " + shown(it.key()) + " (" + v.dump() + ") is outside the 32-bit range";
        out.emplace(it.key(), *n);
    }
    return std::nullopt;
}

std::unique_ptr<PrefBackend> open_keyvalue_prefs(KeyValueArea& area, const std::string& key, std::string& notice,
                                                 WallClock clock) {
    auto backend = std::make_unique<KeyValueBackend>(area, key, std::move(clock));
    notice = backend->open();
    return backend;
}

// Keeps the concrete type because `where()` is not part of `PrefBackend`. `open` comes first,
// since the `PrefStore` constructor calls `load_all` at once.
std::unique_ptr<PrefStore> open_keyvalue_store(KeyValueArea& area, const std::string& key, WallClock clock) {
    std::string notice;
    auto backend = std::make_unique<KeyValueBackend>(area, key, std::move(clock));
    notice = backend->open();
    // Taken before the backend is moved into the store. It becomes the store's path, which serves
    // here only as a name in messages.
    std::string where = backend->where();
    return std::make_unique<PrefStore>(std::move(backend), std::move(where), std::move(notice));
}

}  // namespace ragbrawl
