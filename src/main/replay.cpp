#include "main/replay.hpp"

#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace ragbrawl {

using nlohmann::json;

namespace {
enum Flags : int { kSpace = 1, kEscape = 2, kFire2 = 4, kAllFlags = 7 };

// One frame is a compact array: [dt, x0, y0, fire0, x1, y1, fire1, flags, [taps...]].
json frame_json(const ReplayFrame& f) {
    json taps = json::array();
    for (const std::string& t : f.input.taps) taps.push_back(t);
    const int flags = (f.input.space_down ? kSpace : 0) | (f.input.escape_down ? kEscape : 0) |
                      (f.input.fire2_down ? kFire2 : 0);
    return json::array({f.dt, f.input.joystick[0].x, f.input.joystick[0].y, f.input.fire1_held[0],
                        f.input.joystick[1].x, f.input.joystick[1].y, f.input.fire1_held[1], flags, taps});
}

[[noreturn]] void fail(const std::string& source, const std::string& where, const std::string& what) {
    throw ReplayError(source + ": " + where + ": " + what);
}

float number(const json& v, const std::string& source, const std::string& where, float lo, float hi) {
    if (!v.is_number()) fail(source, where, "expected a number");
    const double d = v.get<double>();
    if (!std::isfinite(d) || d < lo || d > hi)
        fail(source, where, "must be between " + std::to_string(lo) + " and " + std::to_string(hi));
    return static_cast<float>(d);
}

bool boolean(const json& v, const std::string& source, const std::string& where) {
    if (!v.is_boolean()) fail(source, where, "expected true or false");
    return v.get<bool>();
}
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

void Replay::save(const std::filesystem::path& file) const {
    // Write beside and rename, so a crash never leaves half a replay under the real name.
    const std::filesystem::path tmp = file.string() + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << to_text();
        if (!out) throw ReplayError("cannot write replay " + tmp.string());
    }
    std::error_code ec;
    std::filesystem::rename(tmp, file, ec);
    if (ec) throw ReplayError("cannot write replay " + file.string() + ": " + ec.message());
}

Replay Replay::load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ReplayError("cannot open replay " + file.string());
    std::stringstream ss;
    ss << in.rdbuf();
    return parse(ss.str(), file.string());
}

Replay Replay::parse(const std::string& text, const std::string& source) {
    json j;
    try {
        j = json::parse(text);
    } catch (const json::exception& e) {
        throw ReplayError(source + ": not a replay (invalid JSON: " + e.what() + ")");
    }
    if (!j.is_object() || !j.contains("format") || !j["format"].is_string() || j["format"].get<std::string>() != kFormat)
        fail(source, "top level", std::string("not a replay (\"format\" must be \"") + kFormat + "\")");
    if (!j.contains("version") || !j["version"].is_number_integer())
        fail(source, "\"version\"", "missing or not a whole number");
    if (j["version"].get<long long>() != kVersion)
        fail(source, "\"version\"", "version " + j["version"].dump() + " is not supported (this game reads version " +
                                        std::to_string(kVersion) + ")");
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "format" && it.key() != "version" && it.key() != "seed" && it.key() != "scene" &&
            it.key() != "frames")
            fail(source, "\"" + it.key() + "\"", "unknown key");
    Replay r;
    if (!j.contains("seed") || !j["seed"].is_number_unsigned() || j["seed"].get<std::uint64_t>() > UINT32_MAX)
        fail(source, "\"seed\"", "missing or not a whole number from 0 to 4294967295");
    r.seed = static_cast<std::uint32_t>(j["seed"].get<std::uint64_t>());
    if (!j.contains("scene") || !j["scene"].is_string()) fail(source, "\"scene\"", "missing or not a string");
    r.scene = j["scene"].get<std::string>();
    if (!j.contains("frames") || !j["frames"].is_array()) fail(source, "\"frames\"", "missing or not a list");
    const json& frames = j["frames"];
    r.frames.reserve(frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const json& f = frames[i];
        const std::string where = "frame " + std::to_string(i);
        if (!f.is_array() || f.size() != 9) fail(source, where, "expected [dt, x0, y0, fire0, x1, y1, fire1, flags, taps]");
        ReplayFrame rf;
        rf.dt = number(f[0], source, where + " dt", 0, 1);
        for (int p = 0; p < kMaxPlayers; ++p) {
            const auto k = static_cast<std::size_t>(p) * 3;
            rf.input.joystick[static_cast<std::size_t>(p)] = {number(f[k + 1], source, where + " joystick x", -1, 1),
                                                              number(f[k + 2], source, where + " joystick y", -1, 1)};
            rf.input.fire1_held[static_cast<std::size_t>(p)] = boolean(f[k + 3], source, where + " fire1");
        }
        if (!f[7].is_number_integer() || f[7].get<long long>() < 0 || f[7].get<long long>() > kAllFlags)
            fail(source, where, "flags must be a whole number from 0 to 7");
        const int flags = f[7].get<int>();
        rf.input.space_down = flags & kSpace;
        rf.input.escape_down = flags & kEscape;
        rf.input.fire2_down = flags & kFire2;
        if (!f[8].is_array()) fail(source, where, "taps must be a list of object paths");
        for (const json& t : f[8]) {
            if (!t.is_string()) fail(source, where, "taps must be a list of object paths");
            rf.input.taps.push_back(t.get<std::string>());
        }
        r.frames.push_back(std::move(rf));
    }
    return r;
}

}  // namespace ragbrawl
