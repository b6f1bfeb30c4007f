// The entry points the fuzz targets and the regression test feed bytes through. Each returns
// normally on success and on the clean error its reader promises (SceneError, InputScriptError,
// ReplayError, SetupError, PrefError; the game play entry has none). Anything else escaping - another exception, a
// broken invariant (thrown as FuzzInvariant), a crash or a sanitizer report - is a bug.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "main/autopilot.hpp"
#include "main/game_setup.hpp"
#include "main/register_all.hpp"
#include "main/replay.hpp"
#include "online/peer_messages.hpp"
#include "opponents/bots_spawn.hpp"
#include "platform/app/app.hpp"
#include "platform/app/scene_loader.hpp"
#include "platform/core/runtime.hpp"
#include "platform/core/scene_dump.hpp"
#include "platform/device/key_value_area.hpp"
#include "platform/services/ads_recording.hpp"
#include "platform/services/audio_recording.hpp"
#include "platform/services/input_script.hpp"
#include "platform/services/prefs.hpp"
#include "platform/services/prefs_keyvalue.hpp"
#include "platform/services/ui.hpp"
#include "run/manager.hpp"
#include "run/saved_keys.hpp"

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
    const fs::path dir =
        fs::temp_directory_path() / ("ragbrawl-fuzz-" + std::string(purpose) + "-" + std::to_string(::getpid()));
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
    App app(*registry, *prefs, audio, ads,
            AppSettings{"fuzz-ad-unit", "https://example.org/own", "https://example.org/other", {}}, 1);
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
        RawInput raw;
        script.device_input(f, raw);
        for (const PointerEvent& p : raw.pointer)
            require(std::isfinite(p.pos.x) && std::isfinite(p.pos.y), "a pointer position is not finite");
        for (const Vec2& j : raw.pad_stick)
            require(std::isfinite(j.x) && std::isfinite(j.y) && std::fabs(j.x) <= 1 && std::fabs(j.y) <= 1,
                    "controller stick outside -1..1");
    }
}

// Replays, either form: whatever parses must write out in both forms and read back to the same run.
inline void replay(std::string_view bytes) {
    Replay r;
    try {
        r = Replay::parse(bytes, "<fuzz replay>");
    } catch (const ReplayError&) {
        return;
    }
    const auto same = [&r](const Replay& again, bool with_progress) {
        require(again.seed == r.seed && again.scene == r.scene && again.frames.size() == r.frames.size(),
                "replay changed when written back");
        require(!with_progress || (again.progress == r.progress && again.device == r.device),
                "replay's saved progress or device settings changed when written back");
        for (std::size_t i = 0; i < r.frames.size(); ++i) {
            const ReplayFrame& a = r.frames[i];
            const ReplayFrame& b = again.frames[i];
            require(a.dt == b.dt && a.input.joystick == b.input.joystick && a.input.fire1_held == b.input.fire1_held &&
                        a.input.space_down == b.input.space_down && a.input.escape_down == b.input.escape_down &&
                        a.input.fire2_down == b.input.fire2_down && a.input.taps == b.input.taps &&
                        a.focus_pause == b.focus_pause,
                    "replay frame changed when written back");
        }
    };
    same(Replay::parse(r.to_text(), "<fuzz replay, written back as JSON>"), false);
    same(Replay::parse(r.to_bytes(), "<fuzz replay, written back compact>"), true);
}

// A peer's message: refused with a reason, or accepted with every value in range, and then it
// writes out to the same bytes and reads back the same.
inline void peer_messages(std::string_view bytes) {
    const std::span<const std::uint8_t> in(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    PeerMessage msg;
    if (decode(in, msg) != PeerRefusal::None) return;
    require(in.size() <= kMaxPeerMessageBytes, "an accepted message longer than the largest");
    if (const auto* m = std::get_if<InputsMsg>(&msg))
        for (const PeerInput& i : m->inputs) require(valid_input(i), "an accepted input outside -1..1");
    std::vector<std::uint8_t> out;
    encode(msg, out);
    require(std::equal(out.begin(), out.end(), in.begin(), in.end()), "a message changed when written back");
    PeerMessage again;
    require(decode(out, again) == PeerRefusal::None && again == msg, "a message read back differently");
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
        const std::size_t cut =
            std::min<std::size_t>(rest.size(), static_cast<std::size_t>(static_cast<unsigned char>(bytes[4])) << 8 |
                                                   static_cast<unsigned char>(bytes[5]));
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
    for (const auto& [key, value] : entries)
        require(store->has(key) && store->get_int(key) == value, "list and get disagree");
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

// The real game: the fight, shop or duel scene from assets/, with saved progress and an input
// timeline both taken from the bytes, played through the real frame loop, scene changes
// included, over a store whose storage refuses writes for stretches of the run. After every frame
// the world must be sane: positions finite, the object count bounded, score and coins never
// negative, the ledger equal to the store, no save left pending once the storage takes writes
// again, and the coins shown never more than the coins stored.
//
// Bytes: [scene and dump][coins][best][hp level][stamina level][sound][rate] (each saved value 4
// bytes, big-endian, over the whole 32-bit range) [score], then segments of 4 bytes
// [frames][a][b][flags]: for 1..16 frames (the low 4 bits), player 0's joystick (a, b), player 1's
// joystick (b, a), and from the flags Fire1 for each player, Space, Escape, Fire2, a tap on the
// active button numbered a, long frames (0.1 s, so bots and weapons arrive within the run) and
// the autopilot for player 0. Bit 4 of a segment's frames byte switches the storage between
// refusing writes and taking them again; bit 5 calls in the next bot at once, as a hurt bot does. A run plays as many
// frames as its segments give (at most kPlayFrames; an input without segments idles for kIdleFrames). A run may start
// at a score of up to 15, as if earlier kills had happened, so the special bots that join from score 6 come within the
// run. Bit 2 of the first byte dumps the final scene.
inline constexpr int kPlayFrames = 48;
inline constexpr int kIdleFrames = 30;
inline constexpr std::size_t kPlayHeader = 26;
static_assert(kPlayHeader == 2 + 4 * kSavedKeys.size(), "a byte for the scene, four per saved key, one for the score");
inline constexpr std::size_t kPlayMaxObjects = 4000;

inline void play(std::string_view bytes, const fs::path& asset_dir) {
    // Shared by every input and never freed: the classes, the scene list and the parsed scene
    // files, so that each run costs its own frames and the building of its scene, not the parsing.
    static ComponentRegistry* registry = [] {
        auto* r = new ComponentRegistry();
        register_all_components(*r);
        return r;
    }();
    static const std::vector<SceneEntry>* scenes = new std::vector<SceneEntry>(load_scene_list(asset_dir));
    static SceneFileCache* files = new SceneFileCache();
    static std::vector<GameObject*>* stack = new std::vector<GameObject*>();
    const auto byte = [&](std::size_t i) -> unsigned {
        return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0u;
    };
    const auto word = [&](std::size_t i) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(byte(i)) << 24 | byte(i + 1) << 16 |
                                         byte(i + 2) << 8 | byte(i + 3));
    };

    // The saved progress is a document already in the storage, as a player's would be.
    MemoryArea area;
    std::map<std::string, std::int32_t> saved;
    for (std::size_t k = 0; k < kSavedKeys.size(); ++k) saved[std::string(kSavedKeys[k].key)] = word(1 + 4 * k);
    area.values["prefs"] = encode_pref_document(saved);
    std::unique_ptr<PrefStore> prefs = open_keyvalue_store(area, "prefs");
    require(prefs->notice().empty(), "a store written by the game reads back as damaged");
    prefs->keep_in_ranges(kSavedKeys);                        // as the session does
    prefs->set_retry_interval(std::chrono::milliseconds(0));  // every frame: runs stay reproducible

    RecordingAudio audio;
    RecordingAds ads;
    App app(*registry, *prefs, audio, ads,
            AppSettings{"fuzz-ad-unit", "https://example.org/own", "https://example.org/other", {}}, 1);
    app.set_scene_list(*scenes);
    app.set_prefab_dir(asset_dir / "prefabs");
    app.set_scene_file_cache(files);
    const SceneEntry* first = app.scene_entry(static_cast<int>(byte(0) % 3));
    require(first != nullptr, "the scene list lacks a scene the game needs");
    Scene& loaded = app.load_scene_now(*first);
    if (GameObject* total = loaded.find("total"))
        if (Manager* m = total->get<Manager>()) m->score = static_cast<std::int32_t>(byte(kPlayHeader - 1) % 16);

    Autopilot autopilot;
    InputState input;
    std::vector<std::string> buttons;
    const bool segments = bytes.size() > kPlayHeader;
    std::size_t at = kPlayHeader;
    int frame = 0;
    bool line_due = false;  // a save landed in the last frame: the score line catches up in this one
    ObjRef ledger;          // "total" of the scene running, looked up once per scene
    std::uint64_t looked_up = ~std::uint64_t{0};
    while (frame < kPlayFrames && !app.quit_requested() && (segments ? at < bytes.size() : frame == 0)) {
        const unsigned head = byte(at);
        const unsigned length = segments ? 1 + head % 16 : kIdleFrames;
        const unsigned a = byte(at + 1), b = byte(at + 2), flags = byte(at + 3);
        at += 4;
        if (head & 16) area.refuse_writes = area.refuse_writes.empty() ? "refused by the fuzzer" : "";
        // As a hurt bot does: the next bot comes now, so waves and special bots come within a short run.
        if (head & 32) {
            // Collected first: a spawner added by a spawn waits for the next call.
            std::vector<Bots_Spawn*> spawners;
            app.active_scene()->for_each<Bots_Spawn>([&](Bots_Spawn& s) { spawners.push_back(&s); });
            for (Bots_Spawn* s : spawners) s->Bot_Spawn();
        }
        const auto axis = [](unsigned v) { return (static_cast<float>(v) - 127.5f) / 127.5f; };
        for (unsigned f = 0; f < length && frame < kPlayFrames && !app.quit_requested(); ++f, ++frame) {
            Scene& scene = *app.active_scene();
            input = {};
            input.joystick[0] = {axis(a), axis(b)};
            input.joystick[1] = {axis(b), axis(a)};
            input.fire1_held[0] = (flags & 1) != 0;
            input.fire1_held[1] = (flags & 2) != 0;
            if (f == 0) {
                input.space_down = (flags & 4) != 0;
                input.escape_down = (flags & 8) != 0 && (flags & 4) == 0;
                input.fire2_down = (flags & 16) != 0;
                if (flags & 32) {
                    buttons.clear();
                    scene.for_each<Button>([&](const Button& btn) {
                        if (btn.object().active()) buttons.push_back(btn.object().path());
                    });
                    if (!buttons.empty()) input.taps.push_back(buttons[a % buttons.size()]);
                }
            }
            if (flags & 128) autopilot.drive(scene, static_cast<std::uint64_t>(frame), input);
            app.input().begin_frame(input);
            const std::uint64_t loads = app.scene_loads();
            const bool unsaved_before = prefs->unsaved();
            app.run_frame((flags & 64) ? 0.1f : 1.0f / 60.0f);
            // A scene loaded at the end of the frame starts in the next one.
            const bool started = app.scene_loads() == loads;

            Scene& now = *app.active_scene();
            require(now.object_count() <= kPlayMaxObjects, "the object count ran away");
            // Every few frames and at the end: a position that goes non-finite stays so, and the
            // walk costs as much as a frame.
            if (frame % 4 == 0 || frame + 1 == kPlayFrames) {
                for (GameObject* root : now.roots()) {
                    stack->assign(1, root);
                    while (!stack->empty()) {
                        GameObject* o = stack->back();
                        stack->pop_back();
                        const Vec3 p = o->position();
                        require(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z),
                                "a position is not finite");
                        for (SlotId c : o->child_ids())
                            if (GameObject* child = now.object_at(c)) stack->push_back(child);
                    }
                }
            }
            if (area.refuse_writes.empty())
                require(!prefs->unsaved(), "a save stayed pending after the storage took writes again");
            const bool landed = unsaved_before && !prefs->unsaved();
            if (!started)
                ledger = {};
            else if (!ledger.get() && loads != looked_up) {
                looked_up = loads;
                if (GameObject* total = now.find("total")) ledger = total->ref();
            }
            if (GameObject* total = ledger.get())
                if (const Manager* m = total->get<Manager>()) {
                    require(m->score >= 0 && m->coins >= 0 && m->score_Best >= 0, "score or coins went negative");
                    require(m->coins == prefs->get_int("coins"), "the ledger and the store disagree on the coins");
                    const std::string line = m->score_line();
                    const long long shown = std::stoll(line.substr(line.rfind('/') + 1));
                    require(shown <= prefs->stored_int("coins"), "the coins shown are more than the coins stored");
                    if (!prefs->unsaved("coins"))
                        require(shown == prefs->stored_int("coins"), "the coins shown differ from the coins stored");
                    if (const Text* label = m->score_UI_Text.get(); label && !line_due && !landed)
                        require(label->text == line, "the score line on screen is stale");
                }
            line_due = landed;
        }
    }
    if (byte(0) & 4) (void)dump_scene(*app.active_scene()).dump();
}

}  // namespace fuzz_entry

}  // namespace ragbrawl
