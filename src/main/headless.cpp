#include "main/headless.hpp"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "main/autopilot.hpp"
#include "main/game_session.hpp"
#include "main/replay.hpp"
#include "main/game_setup.hpp"
#include "main/profile_report.hpp"
#include "platform/services/ads_default.hpp"
#include "run/manager.hpp"
#include "run/saved_keys.hpp"
#include "platform/services/audio_recording.hpp"
#include "platform/services/input_script.hpp"
#include "platform/app/scene_draw.hpp"
#include "platform/app/scene_loader.hpp"
#include "platform/core/scene_dump.hpp"

namespace ragbrawl {

namespace {
constexpr float kHeadlessFrame = 1.0f / 60.0f;
constexpr int kShotWidth = 1280, kShotHeight = 720;

bool write_text(const std::string& path, const std::string& text, std::ostream& err) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << text;
    if (!f) {
        err << "ragbrawl: cannot write " << path << "\n";
        return false;
    }
    return true;
}

// Resident set size from /proc/self/statm (second field, in pages); 0 where unavailable.
long resident_kb() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    long size = 0, resident = 0;
    const bool ok = std::fscanf(f, "%ld %ld", &size, &resident) == 2;
    std::fclose(f);
    return ok ? resident * (::sysconf(_SC_PAGESIZE) / 1024) : 0;
}
}  // namespace

int run_headless(const Options& o, const HeadlessHooks& hooks, std::ostream& out, std::ostream& err) {
    RecordingAudio audio;
    DefaultInterstitialService ads;
    std::unique_ptr<GameSession> session;
    InputScript script;
    Replay replay;
    Options run = o;
    try {
        if (!o.input_file.empty()) script = InputScript::load_file(o.input_file);
        if (!o.replay_file.empty()) {
            replay = Replay::load(o.replay_file);
            if (o.seed_given && o.seed != replay.seed)
                throw ReplayError("--seed " + std::to_string(o.seed) + " differs from the replay's seed " +
                                  std::to_string(replay.seed));
            if (!o.scene.empty() && o.scene != replay.scene)
                throw ReplayError("--scene " + o.scene + " differs from the replay's scene \"" + replay.scene + "\"");
            run.seed = replay.seed;
            run.scene = replay.scene;
        }
        session = GameSession::start(run, audio, ads, err);
    } catch (const DataDirError& e) {
        err << "ragbrawl: " << e.what() << "\n";
        return 2;
    } catch (const std::exception& e) {
        err << "ragbrawl: " << e.what() << "\n";
        return 1;
    }
    App& app = *session->app;
    app.set_profiling(o.profile);
    if (o.trace_prefs)
        session->prefs->set_write_observer([&out](std::string_view key, std::int32_t value) {
            out << "pref " << key << ' ' << value << '\n' << std::flush;
        });
    const std::uint64_t stats_frames =
        o.stats_every ? std::max<std::uint64_t>(1, frames_in(*o.stats_every)) : 0;
    const double seconds = o.seconds.value_or(10.0);
    const bool replaying = !o.replay_file.empty();
    const auto frames = replaying ? static_cast<std::uint64_t>(replay.frames.size())
                                  : frames_in(seconds);
    Replay record;
    record.seed = run.seed;
    record.scene = run.scene;
    Autopilot autopilot;
    const std::uint64_t shot_frame =
        o.screenshot_at ? frames_in(*o.screenshot_at) : frames;
    bool shot_taken = false;
    DrawList draw;
    auto take_shot = [&]() -> bool {
        shot_taken = true;
        if (!hooks.save_png) {
            err << "ragbrawl: this build has no offscreen renderer for --screenshot\n";
            return false;
        }
        // No time passes for the shot; trails still catch up with their objects as drawn.
        advance_effects(*app.active_scene(), app.interpolation_alpha(), 0);
        collect_draw_list(*app.active_scene(), app.interpolation_alpha(), kShotWidth, kShotHeight, draw);
        if (ads.showing()) {
            draw.card.visible = true;
            ads.fill_card(draw.card);
        }
        std::string error;
        if (!hooks.save_png(draw, kShotWidth, kShotHeight, o.screenshot_file, error)) {
            err << "ragbrawl: screenshot failed: " << error << "\n";
            return false;
        }
        return true;
    };

    InputState state;
    std::uint64_t frame = 0;
    for (; frame < frames && !app.quit_requested(); ++frame) {
        float dt = kHeadlessFrame;
        bool focus_pause = false;
        if (replaying) {
            const ReplayFrame& rf = replay.frames[static_cast<std::size_t>(frame)];
            state = rf.input;
            dt = rf.dt;
            focus_pause = rf.focus_pause;
        } else {
            script.apply(frame, state);
            if (o.autopilot) autopilot.drive(*app.active_scene(), frame, state);
        }
        if (!o.record_file.empty()) record.add(dt, state, focus_pause);
        if (focus_pause) app.request_pause(PauseReason::Focus);
        app.input().begin_frame(state);
        app.run_frame(dt);
        if (stats_frames && (frame + 1) % stats_frames == 0) {
            const Scene& now = *app.active_scene();
            out << "stats t=" << static_cast<double>(frame + 1) / 60.0 << " objects=" << now.object_count()
                << " components=" << now.component_count() << " rss_kb=" << resident_kb() << '\n' << std::flush;
        }
        if (!o.screenshot_file.empty() && !shot_taken && frame + 1 >= shot_frame && !take_shot()) return 1;
    }
    if (!o.screenshot_file.empty() && !shot_taken && !take_shot()) return 1;

    if (!o.record_file.empty()) {
        try {
            record.save(o.record_file);
        } catch (const std::exception& e) {
            err << "ragbrawl: " << e.what() << "\n";
            return 1;
        }
    }
    Scene& scene = *app.active_scene();
    out << "ran " << frame << " frames (" << static_cast<double>(frame) / 60.0 << " s) of scene \"" << scene.name()
        << "\" with seed " << run.seed << ": " << scene.object_count() << " objects, " << app.scene_loads()
        << " scene loads" << (!app.stop_reason().empty() ? ", stopped" : app.quit_requested() ? ", quit requested" : "")
        << "\n";
    if (GameObject* total = scene.find("total"))
        if (const Manager* m = total->get<Manager>())
            out << "score " << m->score << ", best " << m->score_Best << ", coins " << m->coins
                << (session->prefs->unsaved(saved_key::coins.key)
                        ? " (saved: " + std::to_string(session->prefs->stored_int(saved_key::coins.key)) + ")"
                                                     : std::string())
                << "\n";
    if (o.profile) print_profile(app.profile(), out);
    if (!o.dump_state_file.empty() && !write_text(o.dump_state_file, dump_scene(scene).dump(2) + "\n", err)) return 1;
    // A run whose progress did not reach the disk has failed, whatever else it did; so has one the
    // app had to stop.
    const bool saved = session->save_before_exit(err);
    if (!app.stop_reason().empty()) err << "ragbrawl: run stopped: " << app.stop_reason() << "\n";
    return saved && app.stop_reason().empty() ? 0 : 1;
}

}  // namespace ragbrawl
