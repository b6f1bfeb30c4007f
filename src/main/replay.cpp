/*
 * Converts replays between memory, bytes and files; the JSON form is handled here and the compact
 * one by replay_codec. Saving picks the form by file extension, whereas loading ignores the name
 * and looks at the first byte. JSON values go through shared readers that throw ValueError, which
 * read_at turns into a ReplayError naming the source and the place. The order of values in a
 * frame's array is a contract between frame_json and parse_json_replay, so the two must change
 * together.
 */
#include "main/replay.hpp"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "main/replay_codec.hpp"
#include "platform/core/json_values.hpp"

namespace ragbrawl {

using nlohmann::json;

namespace {
// kFocusPause: the window went to the background before the frame, and the app was asked to pause.
enum Flags : int { kSpace = 1, kEscape = 2, kFire2 = 4, kFocusPause = 8, kAllFlags = 15 };

// One frame is a compact array: [dt, x0, y0, fire0, x1, y1, fire1, flags, [taps...]].
json frame_json(const ReplayFrame& f) {
    json taps = json::array();
    for (const std::string& t : f.input.taps) taps.push_back(t);
    // Escape and fire2 held together give 2 + 4 = 6. The fire1 buttons are not in here, since each
    // player has a slot for it in the array.
    const int flags = (f.input.space_down ? kSpace : 0) | (f.input.escape_down ? kEscape : 0) |
                      (f.input.fire2_down ? kFire2 : 0) | (f.focus_pause ? kFocusPause : 0);
    // Slots 1 to 3 belong to the first player and 4 to 6 to the second; flags sits at 7 and the
    // taps at 8.
    return json::array({f.dt, f.input.joystick[0].x, f.input.joystick[0].y, f.input.fire1_held[0],
                        f.input.joystick[1].x, f.input.joystick[1].y, f.input.fire1_held[1], flags, taps});
}

// Being [[noreturn]], it lets read_at end its error path without a value to return.
[[noreturn]] void fail(const std::string& source, const std::string& where, const std::string& what) {
    throw ReplayError(source + ": " + where + ": " + what);
}

// One value read by the shared readers; their message gets the place in the replay.
template <class F>
decltype(auto) read_at(const std::string& source, const std::string& where, F&& read) {
    // The decltype(auto) result keeps a reference a reference, so lists are handed back without a
    // copy. A ReplayError thrown inside `read`, as by member, is not caught here and keeps its own
    // place.
    try {
        return read();
    } catch (const ValueError& e) {
        fail(source, where, e.what);
    }
}

// The check has to come first, because operator[] on a const json must not be given a key that is
// absent. The result points into `j` and lives no longer than it.
const json& member(const json& j, const char* key, const std::string& source) {
    if (!j.contains(key)) fail(source, in_quotes(key), "missing");
    return j[key];
}

// Both bounds are allowed values, and they are tested on the double, before it is narrowed to
// float.
float number(const json& v, const std::string& source, const std::string& where, float lo, float hi) {
    const double d = read_at(source, where, [&] { return read_number(v); });
    if (d < lo || d > hi) fail(source, where, "must be between " + std::to_string(lo) + " and " + std::to_string(hi));
    return static_cast<float>(d);
}

bool boolean(const json& v, const std::string& source, const std::string& where) {
    return read_at(source, where, [&] { return read_bool(v); });
}

// Declared ahead so that Replay::parse can call it; the body follows in the second unnamed
// namespace, which is the same one within this source.
Replay parse_json_replay(const std::string& text, const std::string& source);
}  // namespace

std::string Replay::to_text() const {
    json j;
    j["format"] = kFormat;
    j["version"] = kVersion;
    j["seed"] = seed;
    j["scene"] = scene;
    json frames_json = json::array();
    for (const ReplayFrame& f : frames) frames_json.push_back(frame_json(f));
    j["frames"] = std::move(frames_json);
    return j.dump() + "\n";
}

std::string device_document(const Replay& replay) {
    // Starting from an object makes an empty device list come out as "{}" and not as "null".
    json j = json::object();
    for (const auto& [key, value] : replay.device) j[key] = value;
    return j.dump();
}

std::string Replay::to_bytes() const { return replay_codec::encode(*this); }

void Replay::save(const std::filesystem::path& file) const {
    // The comparison is exact: "run.json" is written as text, "run.JSON" in the compact form.
    const std::string bytes = file.extension() == ".json" ? to_text() : to_bytes();
    // Write beside and rename, so a crash never leaves half a replay under the real name.
    const std::filesystem::path tmp = file.string() + ".tmp";
    {
        // The inner scope closes the stream before the rename, so buffered bytes are handed over
        // while the file still has its temporary name.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << bytes;
        if (!out) throw ReplayError("cannot write replay " + tmp.string());
    }
    std::error_code ec;
    // The temporary file lies in the same folder as the target, so the rename stays within one
    // folder and, on POSIX systems, replaces an older replay in one step.
    std::filesystem::rename(tmp, file, ec);
    if (ec) throw ReplayError("cannot write replay " + file.string() + ": " + ec.message());
}

Replay Replay::load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ReplayError("cannot open replay " + file.string());
    std::stringstream ss;
    ss << in.rdbuf();
    // The file's name serves as the source, so each parse error starts with it.
    return parse(ss.str(), file.string());
}

Replay Replay::parse(std::string_view bytes, const std::string& source) {
    // JSON starts with text; the magic number with a byte that is not. Other binary files go to
    // the compact reader too, which names their first bytes.
    const auto text_start = [](unsigned char c) {
        return c == '\t' || c == '\n' || c == '\r' || (c >= 0x20 && c < 0x7f);
    };
    // Empty input has no first byte to judge and goes to the JSON reader.
    if (!bytes.empty() && !text_start(static_cast<unsigned char>(bytes[0]))) return replay_codec::decode(bytes, source);
    return parse_json_replay(std::string(bytes), source);
}

namespace {
Replay parse_json_replay(const std::string& text, const std::string& source) {
    json j;
    try {
        j = parse_json(text);
    } catch (const ValueError& e) {
        throw ReplayError(source + ": not a replay (" + e.what + ")");
    }
    // Each test guards the next: the key is looked up only in an object, and its text is taken
    // only from a string.
    if (!j.is_object() || !j.contains("format") || !j["format"].is_string() ||
        j["format"].get<std::string>() != Replay::kFormat)
        fail(source, "top level", std::string("not a replay (\"format\" must be \"") + Replay::kFormat + "\")");
    const json& version = member(j, "version", source);
    // The whole 64-bit range is admitted so that a version such as 2 or -5 gets the message about
    // unsupported versions and not one about a number out of range.
    if (read_at(source, "\"version\"", [&] { return read_integer(version, INT64_MIN, INT64_MAX); }) != Replay::kVersion)
        fail(source, "\"version\"",
             "version " + version.dump() + " is not supported (this game reads version " +
                 std::to_string(Replay::kVersion) + ")");
    // Runs after the version check, so a file with another version number is reported for that and
    // not for a key this reader does not know.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "format" && it.key() != "version" && it.key() != "seed" && it.key() != "scene" &&
            it.key() != "frames")
            fail(source, in_quotes(it.key()), "unknown key");
    Replay r;
    // The reader has limited the value to 0 through UINT32_MAX, so the cast loses nothing.
    r.seed = static_cast<std::uint32_t>(
        read_at(source, "\"seed\"", [&] { return read_integer(member(j, "seed", source), 0, UINT32_MAX); }));
    r.scene = read_at(source, "\"scene\"", [&] { return read_string(member(j, "scene", source)); });
    const json& frames = read_at(source, "\"frames\"",
                                 [&]() -> const json& { return expect_list(member(j, "frames", source), "frames"); });
    r.frames.reserve(frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const json& f = frames[i];
        const std::string where = "frame " + std::to_string(i);
        // Establishes that f[0] to f[8] exist, which the indexing below relies on.
        if (!f.is_array() || f.size() != 9)
            fail(source, where, "expected [dt, x0, y0, fire0, x1, y1, fire1, flags, taps]");
        ReplayFrame rf;
        rf.dt = number(f[0], source, where + " dt", 0, 1);
        for (int p = 0; p < kMaxPlayers; ++p) {
            // Each player takes three slots after dt: k is 0 for the first, giving slots 1 to 3,
            // and 3 for the second, giving 4 to 6.
            const auto k = static_cast<std::size_t>(p) * 3;
            rf.input.joystick[static_cast<std::size_t>(p)] = {number(f[k + 1], source, where + " joystick x", -1, 1),
                                                              number(f[k + 2], source, where + " joystick y", -1, 1)};
            rf.input.fire1_held[static_cast<std::size_t>(p)] = boolean(f[k + 3], source, where + " fire1");
        }
        // The upper limit of 15 means that an unknown bit is an error and not ignored: 16 is
        // refused. A new flag has to be added to kAllFlags as well.
        const auto flags = read_at(source, where + " flags", [&] { return read_integer(f[7], 0, kAllFlags); });
        rf.input.space_down = (flags & kSpace) != 0;
        rf.input.escape_down = (flags & kEscape) != 0;
        rf.input.fire2_down = (flags & kFire2) != 0;
        rf.focus_pause = (flags & kFocusPause) != 0;
        const json& taps =
            read_at(source, where + " taps", [&]() -> const json& { return expect_list(f[8], "object paths"); });
        // Taps keep their order from the list, and an error names the tap by its index from 0.
        for (std::size_t t = 0; t < taps.size(); ++t)
            rf.input.taps.push_back(
                read_at(source, where + " tap " + std::to_string(t), [&] { return read_string(taps[t]); }));
        r.frames.push_back(std::move(rf));
    }
    return r;
}
}  // namespace

}  // namespace ragbrawl
