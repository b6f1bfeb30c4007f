/*
 * Turns a JSON timeline into lists that can be asked for the input of any frame, in any order.
 * Reader checks the document and yields its entries sorted by frame; parse then splits them into
 * changes of held state, which last until the next change, and events, which count for one frame.
 * The queries find both by binary search and leave the script untouched. Pointer and key events
 * and controller sticks leave through device_input, while the game's own sticks, buttons and taps
 * leave through apply or add_to.
 */
#include "platform/services/input_script.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string_view>

#include "platform/core/json_values.hpp"

namespace ragbrawl {

namespace {

using json = nlohmann::json;

// Short, non-recursive description of a value for messages; arrays by their size alone.
std::string show(const json& v) { return v.is_array() ? "an array of " + std::to_string(v.size()) : show_value(v); }

// One checked element of "frames". `body` points into the parsed document, so the root must
// outlive the entries, as it does in parse.
struct Entry {
    std::size_t index = 0;  // position in the file, for messages and same-frame order
    std::uint64_t frame = 0;
    int player = 0;
    int pad = 0;
    const json* body = nullptr;
};

// Checks the document's values and words the complaints. Each failure throws InputScriptError with
// the source name in front, so the methods return only values that passed.
class Reader {
public:
    explicit Reader(std::string source) : source_(std::move(source)) {}

    [[noreturn]] void fail(const std::string& what) const { throw InputScriptError(source_ + ": " + what); }
    [[noreturn]] void fail(const Entry& e, std::string_view key, const std::string& what) const {
        fail(where(e, key) + ": " + what);
    }
    // parse also stores this text with each key name, so that check_keys can still name the entry
    // after the JSON is gone.
    static std::string where(const Entry& e, std::string_view key) {
        return "entry " + std::to_string(e.index) + " (frame " + std::to_string(e.frame) + "), key \"" +
               std::string(key) + "\"";
    }
    const std::string& source() const { return source_; }

    json parse(const std::string& text) const {
        // A syntax error is rethrown as InputScriptError, so callers have one type to catch for a
        // bad script.
        try {
            return parse_json(text);
        } catch (const ValueError& e) {
            fail(e.what);
        }
    }

    std::vector<Entry> entries(const json& root) const {
        if (!root.is_object()) fail("expected a JSON object with \"version\" and \"frames\", got " + show(root));
        // Unknown names are refused rather than skipped, so a misspelt "frames" is reported by
        // name.
        for (const auto& [key, value] : root.items())
            if (key != "version" && key != "frames") fail("unknown top-level key \"" + key + "\"");
        auto version = root.find("version");
        if (version == root.end()) fail("missing \"version\" (this reader knows version 1)");
        // Only a whole number passes: 1.0 is a floating-point value to the JSON library and is
        // refused.
        if (!version->is_number_integer() || version->get<std::int64_t>() != 1)
            fail("unsupported \"version\" " + show(*version) + " (this reader knows version 1)");
        auto frames = root.find("frames");
        if (frames == root.end()) fail("missing \"frames\"");
        if (!frames->is_array()) fail("\"frames\": expected an array, got " + show(*frames));

        std::vector<Entry> out;
        for (std::size_t i = 0; i < frames->size(); ++i) {
            const json& e = (*frames)[i];
            const std::string at = "entry " + std::to_string(i);
            if (!e.is_object()) fail(at + ": expected an object, got " + show(e));
            Entry entry;
            entry.index = i;
            entry.body = &e;
            auto frame = e.find("frame");
            if (frame == e.end()) fail(at + ": missing \"frame\"");
            // The JSON library stores whole numbers without a minus sign as unsigned. A signed one
            // here is therefore a negative such as -3, which gets its own message, and 2.0 or "2"
            // falls through to the last one.
            if (frame->is_number_unsigned())
                entry.frame = frame->get<std::uint64_t>();
            else if (frame->is_number_integer())
                fail(at + ", key \"frame\": frame numbers start at 0, got " + show(*frame));
            else
                fail(at + ", key \"frame\": expected a whole frame number, got " + show(*frame));
            // `entry` already holds its index and frame by now, so the messages below can name
            // both. Without this key the entry speaks for player 0.
            if (auto player = e.find("player"); player != e.end()) {
                if (!player->is_number_integer() || player->get<std::int64_t>() < 0 ||
                    player->get<std::int64_t>() >= kMaxPlayers)
                    fail(entry, "player",
                         "expected a player number 0.." + std::to_string(kMaxPlayers - 1) + ", got " + show(*player));
                entry.player = static_cast<int>(player->get<std::int64_t>());
            }
            // Leaves 0 when the key is absent, which is right for "stick"; for key events parse
            // looks at the body again, because there no "pad" means the keyboard.
            if (auto pad = e.find("pad"); pad != e.end()) {
                if (!pad->is_number_integer() || pad->get<std::int64_t>() < 0 || pad->get<std::int64_t>() >= kMaxPads)
                    fail(entry, "pad",
                         "expected a controller number 0.." + std::to_string(kMaxPads - 1) + ", got " + show(*pad));
                entry.pad = static_cast<int>(pad->get<std::int64_t>());
            }
            out.push_back(entry);
        }
        // Same-frame entries keep file order, so a later one wins.
        std::stable_sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.frame < b.frame; });
        // parse depends on this order: it compares an entry only with the last event record, and
        // the binary searches need lists sorted by frame.
        return out;
    }

    // Serves both "joystick" and "stick"; `key` only steers the message. Each axis is checked by
    // itself, so [1, 1] is accepted although its length is above 1. An axis out of range is an
    // error here, not clamped.
    Vec2 joystick(const Entry& e, std::string_view key, const json& v) const {
        if (!v.is_array() || v.size() != 2) fail(e, key, "expected [x, y], got " + show(v));
        float axis[2];
        for (std::size_t i = 0; i < 2; ++i) {
            if (!v[i].is_number())
                fail(e, key, "expected a number for axis " + std::to_string(i) + ", got " + show(v[i]));
            const double d = v[i].get<double>();
            if (!std::isfinite(d) || d < -1 || d > 1)
                fail(e, key, "axis " + std::to_string(i) + " must be within -1..1, got " + show(v[i]));
            axis[i] = static_cast<float>(d);
        }
        return {axis[0], axis[1]};
    }

    // {"id": N, "down" | "move" | "up": [x, y]}, positions in pixels.
    PointerEvent pointer(const Entry& e, const json& v) const {
        const std::string_view key = "pointer";
        if (!v.is_object())
            fail(e, key, "expected {\"id\": N, \"down\": [x, y]} (or \"move\", \"up\"), got " + show(v));
        PointerEvent p;
        // Guards against both mistakes: a second position key in one event fails inside the loop,
        // and an event without one fails after it. "id" may be left out, and then keeps the value
        // a new PointerEvent has.
        bool have_kind = false;
        for (const auto& [name, value] : v.items()) {
            if (name == "id") {
                if (!value.is_number_integer()) fail(e, key, "expected a whole pointer id, got " + show(value));
                p.id = value.get<std::int64_t>();
                continue;
            }
            if (name != "down" && name != "move" && name != "up")
                fail(e, key, "unknown pointer key \"" + name + "\" (known: id, down, move, up)");
            if (have_kind) fail(e, key, "one of \"down\", \"move\" or \"up\" per pointer event");
            have_kind = true;
            p.kind = name == "down"   ? PointerEvent::Kind::Down
                     : name == "move" ? PointerEvent::Kind::Move
                                      : PointerEvent::Kind::Up;
            if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number())
                fail(e, key, "\"" + name + "\": expected [x, y] in pixels, got " + show(value));
            const double x = value[0].get<double>(), y = value[1].get<double>();
            // The limit is inclusive: 1000000 passes and 1000001 does not. It is tested on the
            // doubles, before they are narrowed to float.
            if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 1e6 || std::fabs(y) > 1e6)
                fail(e, key,
                     "\"" + name + "\": pixels must be finite numbers within a million, got " + show(value[0]) + ", " +
                         show(value[1]));
            p.pos = {static_cast<float>(x), static_cast<float>(y)};
        }
        if (!have_kind) fail(e, key, "a pointer event needs \"down\", \"move\" or \"up\"");
        return p;
    }

    // An empty array is valid and gives no names, so "press": [] adds no event record.
    std::vector<std::string> names(const Entry& e, std::string_view key, const json& v) const {
        if (!v.is_array()) fail(e, key, "expected an array of names, got " + show(v));
        std::vector<std::string> out;
        for (const json& n : v) {
            if (!n.is_string() || n.get_ref<const std::string&>().empty())
                fail(e, key, "expected a non-empty name, got " + show(n));
            out.push_back(n.get<std::string>());
        }
        return out;
    }

private:
    std::string source_;
};

}  // namespace

InputScript InputScript::parse(const std::string& text, const std::string& source_name) {
    const Reader reader(source_name.empty() ? std::string("<input script>") : source_name);
    const json root = reader.parse(text);
    InputScript script;
    script.source_ = reader.source();
    for (const Entry& e : reader.entries(root)) {
        // Counts an entry even if it holds nothing but its frame, so a bare {"frame": 600} can
        // stretch a timeline.
        script.last_frame_ = std::max(script.last_frame_, e.frame);
        const auto p = static_cast<std::size_t>(e.player);
        Events* events = nullptr;
        // Finds or creates this frame's record on first use, so entries with held states alone add
        // none. Looking at the last record is enough because entries come sorted: frames 5, 5, 9
        // give two records. The pointer lives for one entry only, since a later emplace_back may
        // move the records.
        auto frame_events = [&]() -> Events& {
            if (!events) {
                if (script.events_.empty() || script.events_.back().frame != e.frame) {
                    script.events_.emplace_back();
                    script.events_.back().frame = e.frame;
                }
                events = &script.events_.back();
            }
            return *events;
        };
        // The JSON library walks an object's keys in name order, not as written. In one entry
        // "key_down" is therefore applied before "key_up"; releasing and then pressing a key on
        // the same frame takes two entries.
        for (const auto& [key, value] : e.body->items()) {
            if (key == "frame" || key == "player" || key == "pad") continue;
            if (key == "joystick") {
                // Two entries for the same player and frame both stay in the list; state_at picks
                // the later one.
                script.joystick_[p].push_back({e.frame, reader.joystick(e, key, value)});
            } else if (key == "stick") {
                script.pad_stick_[static_cast<std::size_t>(e.pad)].push_back({e.frame, reader.joystick(e, key, value)});
            } else if (key == "pointer") {
                if (!value.is_array()) reader.fail(e, key, "expected an array of pointer events, got " + show(value));
                for (const json& v : value) frame_events().pointer.push_back(reader.pointer(e, v));
            } else if (key == "key_down" || key == "key_up") {
                // Naming "pad": 0 differs from naming no pad: the first means controller 0, the
                // second the keyboard.
                const int pad = e.body->contains("pad") ? e.pad : kKeyboard;
                for (std::string& name : reader.names(e, key, value)) {
                    // Copies the name, so this must come before the next line moves it away.
                    script.key_uses_.push_back({Reader::where(e, key), pad, name});
                    frame_events().keys.push_back({std::move(name), pad, key == "key_down"});
                }
            } else if (key == "fire1") {
                if (!value.is_boolean()) reader.fail(e, key, "expected true or false, got " + show(value));
                script.fire1_[p].push_back({e.frame, value.get<bool>()});
            } else if (key == "press") {
                for (const std::string& name : reader.names(e, key, value)) {
                    Events& ev = frame_events();
                    if (name == "Space")
                        ev.space = true;
                    else if (name == "Escape")
                        ev.escape = true;
                    else if (name == "Fire2")
                        ev.fire2 = true;
                    else if (name == "Fire1")
                        ev.fire1[p] = true;
                    else
                        reader.fail(e, key, "unknown name \"" + name + "\" (known: Space, Escape, Fire1, Fire2)");
                }
            } else if (key == "tap") {
                for (std::string& path : reader.names(e, key, value)) frame_events().taps.push_back(std::move(path));
            } else {
                // Reached by misspelt keys, which would otherwise do nothing without a word.
                reader.fail(e, key, "unknown key");
            }
        }
    }
    return script;
}

InputScript InputScript::load_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // On some systems a directory opens as a stream without an error, hence the separate test.
    if (!in || std::filesystem::is_directory(path))
        throw InputScriptError(path.string() + ": cannot read the input script");
    std::ostringstream text;
    text << in.rdbuf();
    return parse(text.str(), path.string());
}

namespace {
// Steps back from the first change after `frame`. With changes at 0, 10 and 10, frame 9 gives the
// first and frame 10 the last of the two. Null means the script has not set this state yet, which
// callers take as leaving theirs alone.
template <class T>
const T* state_at(const std::vector<T>& changes, std::uint64_t frame) {
    auto it = std::upper_bound(changes.begin(), changes.end(), frame,
                               [](std::uint64_t f, const T& c) { return f < c.frame; });
    return it == changes.begin() ? nullptr : &*(it - 1);
}
}  // namespace

// Separate from parse, which knows only the names' spelling and not the game's controls; the
// caller has to run it. Throws at the first unknown name in frame order.
void InputScript::check_keys(const std::function<bool(int pad, std::string_view key)>& known) const {
    for (const KeyUse& use : key_uses_)
        if (!known(use.pad, use.key))
            throw InputScriptError(
                source_ + ": " + use.where + ": no control answers to \"" + use.key + "\"" +
                (use.pad == kKeyboard ? " on the keyboard" : " on controller " + std::to_string(use.pad)));
}

// Unlike state_at this wants an exact match: events of frame 30 are null on 29 and 31.
const InputScript::Events* InputScript::events_at(std::uint64_t frame) const {
    auto it = std::lower_bound(events_.begin(), events_.end(), frame,
                               [](const Events& e, std::uint64_t f) { return e.frame < f; });
    return it == events_.end() || it->frame != frame ? nullptr : &*it;
}

// Resets what a script can set and then lets add_to fill it in. `agree` has no key in a script and
// keeps what the caller put there.
void InputScript::apply(std::uint64_t frame, InputState& state) const {
    state.fire2_down = state.space_down = state.escape_down = false;
    state.taps.clear();
    state.joystick = {};
    state.fire1_held = {};
    add_to(frame, state);
}

void InputScript::add_to(std::uint64_t frame, InputState& state) const {
    for (std::size_t p = 0; p < static_cast<std::size_t>(kMaxPlayers); ++p) {
        // From its first change on, the script owns this stick for the rest of the run; until then
        // the device's value stays.
        if (const auto* stick = state_at(joystick_[p], frame)) state.joystick[p] = stick->value;
        if (const auto* fire = state_at(fire1_[p], frame)) state.fire1_held[p] = fire->value;
    }
    const Events* ev = events_at(frame);
    if (!ev) return;
    state.space_down = state.space_down || ev->space;
    state.escape_down = state.escape_down || ev->escape;
    state.fire2_down = state.fire2_down || ev->fire2;
    // Must follow the held states, which assign and would wipe it. With "fire1": false from frame
    // 0 and a press at 30, it is held on 30 and released on 31.
    for (std::size_t p = 0; p < static_cast<std::size_t>(kMaxPlayers); ++p)
        if (ev->fire1[p]) state.fire1_held[p] = true;
    state.taps.insert(state.taps.end(), ev->taps.begin(), ev->taps.end());
}

void InputScript::device_input(std::uint64_t frame, RawInput& raw) const {
    // A controller the script has not moved yet keeps the stick already in `raw`.
    for (std::size_t p = 0; p < static_cast<std::size_t>(kMaxPads); ++p)
        if (const auto* stick = state_at(pad_stick_[p], frame)) raw.pad_stick[p] = stick->value;
    const Events* ev = events_at(frame);
    if (!ev) return;
    // Appended after the device's own events, in file order. Pointers and keys are separate lists,
    // so the order between the two kinds is not kept.
    raw.pointer.insert(raw.pointer.end(), ev->pointer.begin(), ev->pointer.end());
    raw.keys.insert(raw.keys.end(), ev->keys.begin(), ev->keys.end());
}

}  // namespace ragbrawl
