// The entry points the fuzz targets and the regression test feed bytes through. Each returns
// normally on success and on the clean error its reader promises (SceneError, InputScriptError,
// ReplayError, SetupError, PrefError). Anything else escaping - another exception, a broken
// invariant (thrown as FuzzInvariant), a crash or a sanitizer report - is a bug.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include <nlohmann/json.hpp>

#include "main/game_setup.hpp"
#include "main/register_all.hpp"
#include "main/replay.hpp"
#include "platform/services/ads_recording.hpp"
#include "platform/app/app.hpp"
#include "platform/services/audio_recording.hpp"
#include "platform/services/input_script.hpp"
#include "platform/services/prefs.hpp"
#include "platform/core/runtime.hpp"
#include "platform/app/scene_loader.hpp"
#include "platform/core/scene_dump.hpp"

namespace ragbrawl {

namespace fuzz_entry {

namespace fs = std::filesystem;

class FuzzInvariant : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

inline void require(bool ok, const char* what) {
    if (!ok) throw FuzzInvariant(what);
}

// A private scratch folder per process (fuzzers and tests may run side by side).
inline fs::path scratch_dir(std::string_view purpose) {
    const fs::path dir = fs::temp_directory_path() /
                         ("ragbrawl-fuzz-" + std::string(purpose) + "-" + std::to_string(::getpid()));
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    return dir;
}

inline void write_file(const fs::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    require(static_cast<bool>(out), "cannot write the scratch file");
}

// Scene data: load with the real registry and a real app, then run a few frames of whatever
// loaded (so hostile values that pass the loader still meet physics, hooks and the dump).
inline void scene(std::string_view bytes, const fs::path& prefab_dir) {
    static ComponentRegistry* registry = [] {
        auto* r = new ComponentRegistry();  // shared by every input, never freed
        register_all_components(*r);
        return r;
    }();
    std::unique_ptr<PrefStore> prefs = PrefStore::open(":memory:");
    RecordingAudio audio;
    RecordingAds ads;
    App app(*registry, *prefs, audio, ads, AppSettings{"fuzz-ad-unit", "https://example.org/own", "https://example.org/other"}, 1);
    SceneSource src;
    src.file = "<fuzz scene>";
    src.prefab_dir = prefab_dir;
    src.name = "fuzz";
    src.build_index = 0;
    std::unique_ptr<Scene> loaded;
    try {
        loaded = load_scene_text(app, std::string(bytes), src);
    } catch (const SceneError& e) {
        const std::string_view message = e.what();
        require(message.rfind("<fuzz scene>: ", 0) == 0 || message.rfind(prefab_dir.string(), 0) == 0,
                "a scene error that does not start with the file it is about");
        return;
    }
    app.adopt_scene(std::move(loaded));
    InputState input;
    for (int i = 0; i < 3; ++i) {
        app.input().begin_frame(input);
        app.run_frame(1.0f / 60.0f);
    }
    (void)dump_scene(*app.active_scene()).dump();
}

// Input timelines: parse, then apply around every interesting frame.
inline void input_script(std::string_view bytes) {
    InputScript script;
    try {
        script = InputScript::parse(std::string(bytes), "<fuzz input>");
    } catch (const InputScriptError&) {
        return;
    }
    InputState state;
    const std::uint64_t last = script.last_frame();
    for (std::uint64_t f : {std::uint64_t{0}, std::uint64_t{1}, last / 2, last, last + 1}) {
        script.apply(f, state);
        for (const Vec2& j : state.joystick)
            require(std::isfinite(j.x) && std::isfinite(j.y) && std::fabs(j.x) <= 1 && std::fabs(j.y) <= 1,
                    "joystick outside -1..1");
    }
}

// Replays: parse; whatever parses must write out and read back to the same run.
inline void replay(std::string_view bytes) {
    Replay r;
    try {
        r = Replay::parse(std::string(bytes), "<fuzz replay>");
    } catch (const ReplayError&) {
        return;
    }
    const Replay again = Replay::parse(r.to_text(), "<fuzz replay, written back>");
    require(again.seed == r.seed && again.scene == r.scene && again.frames.size() == r.frames.size(),
            "replay changed when written back");
    for (std::size_t i = 0; i < r.frames.size(); ++i) {
        const ReplayFrame& a = r.frames[i];
        const ReplayFrame& b = again.frames[i];
        require(a.dt == b.dt && a.input.joystick == b.input.joystick && a.input.fire1_held == b.input.fire1_held &&
                    a.input.space_down == b.input.space_down && a.input.escape_down == b.input.escape_down &&
                    a.input.fire2_down == b.input.fire2_down && a.input.taps == b.input.taps,
                "replay frame changed when written back");
    }
}

// The deployment settings file, and the same bytes as a scene list.
inline void settings(std::string_view bytes, const fs::path& dir) {
    const fs::path file = dir / "settings.json";
    write_file(file, bytes);
    try {
        (void)load_settings(file);
    } catch (const SetupError&) {
    }
    fs::create_directories(dir / "scenes");
    write_file(dir / "scenes" / "scenes.json", bytes);
    try {
        const std::vector<SceneEntry> list = load_scene_list(dir);
        (void)pick_scene(list, "");
        (void)pick_scene(list, "elsewhere.json");
    } catch (const SetupError&) {
    }
}

// The preference database: the bytes are the file, or with a "\0WAL" prefix the file and its
// write-ahead log (bytes 4-5, big-endian, give the file's length). Whatever opens must answer reads, list
// and writes consistently.
inline void prefs(std::string_view bytes, const fs::path& dir) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) fs::remove_all(entry.path(), ec);
    const fs::path file = prefs_file_in(dir);
    constexpr std::string_view kWalMark("\0WAL", 4);
    if (bytes.size() >= 6 && bytes.substr(0, 4) == kWalMark) {
        const std::string_view rest = bytes.substr(6);
        const std::size_t cut = std::min<std::size_t>(
            rest.size(), static_cast<std::size_t>(static_cast<unsigned char>(bytes[4])) << 8 | static_cast<unsigned char>(bytes[5]));
        write_file(file, rest.substr(0, cut));
        write_file(file.string() + "-wal", rest.substr(cut));
    } else {
        write_file(file, bytes);
    }
    std::unique_ptr<PrefStore> store;
    try {
        store = PrefStore::open(file);
    } catch (const PrefError&) {
        return;
    }
    const auto entries = store->list();
    for (const auto& [key, value] : entries) require(store->has(key) && store->get_int(key) == value, "list and get disagree");
    if (!store->notice().empty()) require(entries.empty(), "a damaged store was replaced by a non-empty one");
    try {
        store->set_int("coins", 77);
        require(store->get_int("coins") == 77, "a committed write does not read back");
        store->set_int("", -1);
    } catch (const PrefError&) {
        return;
    }
    store.reset();
    try {
        store = PrefStore::open(file);
    } catch (const PrefError&) {
        return;
    }
    (void)store->list();
}

}  // namespace fuzz_entry

}  // namespace ragbrawl
