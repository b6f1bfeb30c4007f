/*
 * Runs the game without a window and turns the outcome into an exit code. run_headless() starts a
 * session from the options, or from a replay that brings its own seed and scene, then hooks inputs
 * and sinks onto one FrameDriver and lets it run through the frames of a TimelineSource. The sinks
 * print statistics, hashes and a summary or write files. After the frames comes the last save, and
 * the code is 0 only if that succeeded and the app was not stopped.
 */
#include "main/headless.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>

#include "main/autopilot.hpp"
#include "main/frame_driver.hpp"
#include "main/frame_io.hpp"
#include "main/game_session.hpp"
#include "main/game_setup.hpp"
#include "main/profile_report.hpp"
#include "main/replay.hpp"
#include "main/rollback_check.hpp"
#include "main/state_hash.hpp"
#include "platform/app/scene_loader.hpp"
#include "platform/device/key_value_area.hpp"
#include "platform/services/ads_default.hpp"
#include "platform/services/audio_recording.hpp"
#include "platform/services/input_script.hpp"
#include "platform/services/prefs.hpp"
#include "platform/services/prefs_keyvalue.hpp"
#include "run/manager.hpp"
#include "run/saved_keys.hpp"

namespace ragbrawl {

namespace {

// Resident set size from /proc/self/statm (second field, in pages); 0 where unavailable.
long resident_kb() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    long size = 0, resident = 0;
    const bool ok = std::fscanf(f, "%ld %ld", &size, &resident) == 2;
    std::fclose(f);
    // Pages to KB: with pages of 4096 bytes, 25000 pages are 25000 * 4 = 100000 KB.
    return ok ? resident * (::sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// --stats-every: a line of objects, components and memory every so many frames.
class StatsSink : public FrameSink {
public:
    // `every` is a divisor in frame_done() and must not be 0.
    StatsSink(std::uint64_t every, std::ostream& out) : every_(every), out_(out) {}
    bool frame_done(FrameDriver& driver, double) override {
        if (driver.frames() % every_ != 0) return true;
        const Scene& now = *driver.app().active_scene();
        // Counts each frame as 1/60 s, so frame 90 shows t=1.5 even in a replay with other deltas.
        out_ << "stats t=" << static_cast<double>(driver.frames()) / 60.0 << " objects=" << now.object_count()
             << " components=" << now.component_count() << " rss_kb=" << resident_kb() << '\n'
             << std::flush;
        return true;
    }

private:
    std::uint64_t every_;
    std::ostream& out_;
};

// --hash-every: "frame F hash H" every so many frames.
class HashSink : public FrameSink {
public:
    // `every` must not be 0 here either; run_headless() makes no HashSink for 0.
    HashSink(std::uint32_t every, std::ostream& out) : every_(every), out_(out) {}
    bool frame_done(FrameDriver& driver, double) override {
        if (driver.frames() % every_ != 0) return true;
        out_ << "frame " << driver.frames() << " hash " << hash_text(state_hash(driver.app())) << '\n';
        return true;
    }

private:
    std::uint32_t every_;
    std::ostream& out_;
};

// The closing lines of a run: what ran, the score, the profile.
class SummarySink : public FrameSink {
public:
    SummarySink(const PrefStore& prefs, std::uint32_t seed, bool profile, std::ostream& out)
        : prefs_(prefs), seed_(seed), profile_(profile), out_(out) {}
    bool finish(FrameDriver& driver) override {
        App& app = driver.app();
        const Scene& scene = *app.active_scene();
        const std::uint64_t frame = driver.frames();
        out_ << "ran " << frame << " frames (" << static_cast<double>(frame) / 60.0 << " s) of scene \"" << scene.name()
             << "\" with seed " << seed_ << ": " << scene.object_count() << " objects, " << app.scene_loads()
             << " scene loads"
             << (!app.stop_reason().empty() ? ", stopped"
                 : app.quit_requested()     ? ", quit requested"
                                            : "")
             << "\n";
        // The score line appears only if the scene has an object named total that carries a
        // Manager. The last save comes after this, so coins may still be unsaved; the stored count
        // then follows, as in: coins 30 (saved: 20).
        if (const GameObject* total = scene.find("total"))
            if (const Manager* m = total->get<Manager>())
                out_ << "score " << m->score << ", best " << m->score_Best << ", coins " << m->coins
                     << (prefs_.unsaved(saved_key::coins.key)
                             ? " (saved: " + std::to_string(prefs_.stored_int(saved_key::coins.key)) + ")"
                             : std::string())
                     << "\n";
        if (profile_) print_profile(app.profile(), out_);
        return true;
    }

private:
    const PrefStore& prefs_;
    std::uint32_t seed_;
    bool profile_;
    std::ostream& out_;
};

// Builds the saves from the replay's own data: the progress goes into `area` as a document first,
// and the store is then opened on it. The lock stays null, as no data folder is used.
SessionSaves replay_saves(const Replay& replay, MemoryArea& area) {
    constexpr const char* kKey = "replay";
    area.values[kKey] = encode_pref_document({replay.progress.begin(), replay.progress.end()});
    SessionSaves saves;
    saves.prefs = open_keyvalue_store(area, kKey);
    // Called by GameSession::start() once the App exists; only then is the device document put
    // into the area, under a key of its own, and opened.
    saves.open_device_settings = [&replay, &area](DeviceSettings& settings) {
        constexpr const char* kDeviceKey = "replay/device";
        area.values[kDeviceKey] = device_document(replay);
        return settings.open(area, kDeviceKey);
    };
    return saves;
}

}  // namespace

int run_headless(const Options& o, const HeadlessHooks& hooks, const std::function<SessionSaves()>& open_saves,
                 std::ostream& out, std::ostream& err) {
    RecordingAudio audio;
    DefaultInterstitialService ads;
    std::unique_ptr<GameSession> session;
    InputScript script;
    Replay replay;
    MemoryArea replay_area;
    // A copy, so that a replay can put in its seed and scene while `o` keeps the options as given.
    Options run = o;
    try {
        // Read before the session starts, so a bad timeline or replay ends the run before the
        // saves are opened.
        if (!o.input_file.empty()) script = load_timeline(o.input_file);
        if (!o.replay_file.empty()) {
            replay = Replay::load(o.replay_file);
            // Only a seed that was given can clash; otherwise the replay's seed simply takes its
            // place.
            if (o.seed_given && o.seed != replay.seed)
                throw ReplayError("--seed " + std::to_string(o.seed) + " differs from the replay's seed " +
                                  std::to_string(replay.seed));
            // Compared as text, so a path to the same scene is refused when the replay holds its
            // name.
            if (!o.scene.empty() && o.scene != replay.scene)
                throw ReplayError("--scene " + o.scene + " differs from the replay's scene \"" + replay.scene + "\"");
            run.seed = replay.seed;
            run.scene = replay.scene;
        }
        // Also the way for a run without a replay file, since `replay` is then still as
        // constructed.
        if (replay.progress.empty()) {
            session = GameSession::start(run, open_saves, audio, ads, err);
        } else {
            // A replay plays from the progress it was recorded with, in memory: the player's own
            // saves are neither read nor written.
            session = GameSession::start(
                run, [&] { return replay_saves(replay, replay_area); }, audio, ads, err);
        }
    } catch (const DataDirError& e) {
        // Exit code 2 tells data folder errors from the other failures caught here, which give 1.
        err << "ragbrawl: " << e.what() << "\n";
        return 2;
    } catch (const std::exception& e) {
        err << "ragbrawl: " << e.what() << "\n";
        return 1;
    }
    App& app = *session->app;
    app.set_profiling(o.profile);
    // Set once the first scene is loaded, so the trace holds the writes from then on.
    if (o.trace_prefs)
        session->prefs->set_write_observer([&out](std::string_view key, std::int32_t value) {
            out << "pref " << key << ' ' << value << '\n' << std::flush;
        });
    // Checked before the first frame, so that a long run does not play through only to lack its
    // picture.
    if (!o.screenshot_file.empty() && !hooks.save_png) {
        err << "ragbrawl: this build has no offscreen renderer for --screenshot\n";
        return 1;
    }
    const bool replaying = !o.replay_file.empty();
    // A replay runs for exactly its recorded frames and --seconds has no effect on it; other runs
    // last 10 s by default.
    const auto frames =
        replaying ? static_cast<std::uint64_t>(replay.frames.size()) : frames_in(o.seconds.value_or(10.0));
    FrameDriver driver(app, *session->prefs, ads);
    TimelineSource source(frames, &script, replaying ? &replay : nullptr);
    Autopilot autopilot;
    if (replaying) {
        driver.add_input([&replay, &driver](std::uint64_t frame, InputState& state) {
            // The index is not checked: it relies on the source ending after replay.frames.size()
            // frames.
            const ReplayFrame& recorded = replay.frames[static_cast<std::size_t>(frame)];
            // Replaces the whole state, whatever the devices gave for this frame.
            state = recorded.input;
            if (recorded.focus_pause) driver.request_focus_pause();
        });
    } else {
        driver.add_input([&script](std::uint64_t frame, InputState& state) { script.add_to(frame, state); });
        // The autopilot has no part in a replay, whose frames already hold their full input.
        if (o.autopilot)
            driver.add_input(
                [&](std::uint64_t frame, InputState& state) { autopilot.drive(*app.active_scene(), frame, state); });
    }
    // Before every sink that reports on a frame, so that they hear the frame played again.
    std::optional<RollbackSink> rollback;
    // Each optional sink lives in a std::optional in this function: emplace() builds it only when
    // its option is set and returns the reference the driver gets, so it has to stay in place
    // until driver.run() is done.
    if (o.rollback_check) {
        driver.add_sink(rollback.emplace(o.rollback_check));
        rollback->set_app(app);
    }
    std::optional<StatsSink> stats;
    // At least 1, because StatsSink divides by it and a very short interval could come out as 0
    // frames.
    if (o.stats_every) driver.add_sink(stats.emplace(std::max<std::uint64_t>(1, frames_in(*o.stats_every)), out));
    std::optional<HashSink> hashes;
    if (o.hash_every) driver.add_sink(hashes.emplace(o.hash_every, out));
    std::optional<ScreenshotSink> shot;
    if (!o.screenshot_file.empty()) {
        // Without a time the shot is of the last frame. A time past the end still gives a picture,
        // since the `true` below sets at_end: when frame 900 is asked for in a run of 600, it is
        // taken in finish().
        const std::uint64_t at = o.screenshot_at ? frames_in(*o.screenshot_at) : frames;
        // Copied into the lambda, which is mutable because drawing works on that copy.
        DrawList draw;
        driver.add_sink(shot.emplace(
            at, true,
            [&hooks, &o, draw](FrameDriver& d, std::string& error) mutable {
                // No time passes for the shot; trails still catch up with their objects as drawn.
                d.draw(draw, 0, TimelineSource::kWidth, TimelineSource::kHeight);
                return hooks.save_png(draw, TimelineSource::kWidth, TimelineSource::kHeight, o.screenshot_file, error);
            },
            err));
    }
    std::optional<RecordingSink> recording;
    // During a replay `run` holds the replay's seed and scene, so a recording made then carries
    // them on.
    if (!o.record_file.empty())
        driver.add_sink(
            recording.emplace(run.seed, run.scene, *session->prefs, app.device_settings(), o.record_file, err));
    SummarySink summary(*session->prefs, run.seed, o.profile, out);
    driver.add_sink(summary);
    std::optional<DumpSink> dump;
    if (!o.dump_state_file.empty()) driver.add_sink(dump.emplace(o.dump_state_file, err));
    if (!driver.run(source)) return 1;
    if (rollback)
        err << "rollback check: " << rollback->check().rollbacks() << " times " << o.rollback_check
            << " frames played again, " << rollback->check().state_bytes() << " bytes a saved state\n";
    // A run whose progress did not reach the disk has failed, whatever else it did; so has one the
    // app had to stop.
    const bool saved = session->save_before_exit(err);
    // The save above comes first, so a run the app stopped still gets the chance to keep its
    // progress.
    if (!app.stop_reason().empty()) err << "ragbrawl: run stopped: " << app.stop_reason() << "\n";
    return saved && app.stop_reason().empty() ? 0 : 1;
}

}  // namespace ragbrawl
