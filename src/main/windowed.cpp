/*
 * Runs the game in a window, from the options to the exit code, and supplies a PNG writer for
 * headless runs. run_windowed builds the device objects, starts the session on them, then gives a
 * frame driver its input hooks and sinks and lets it pull frames from the window source. The hooks
 * and sinks keep references to local objects, so what they use has to live until the driver has
 * finished. Progress is saved once more after the loop, and the result decides the exit code.
 */
#include "main/windowed.hpp"

#include <SDL.h>

#include <algorithm>
#include <iostream>
#include <optional>

#include "main/autopilot.hpp"
#include "main/frame_driver.hpp"
#include "main/frame_io.hpp"
#include "main/game_session.hpp"
#include "main/profile_report.hpp"
#include "main/window_io.hpp"
#include "platform/sdl/sdl_audio.hpp"
#include "platform/sdl/sdl_input.hpp"
#include "platform/sdl/sdl_offscreen.hpp"
#include "platform/sdl/sdl_window.hpp"
#include "platform/services/ads_default.hpp"
#include "platform/services/data_dir.hpp"
#include "platform/services/input_script.hpp"
#include "platform/services/prefs.hpp"

namespace ragbrawl {

namespace {

constexpr const char* kUnsavedWarning = "Progress is not being saved (disk full or busy?) - still trying";

// Players who start the game from a desktop never see stderr: problems with the save folder
// also get a message box.
void report_start_failure(const std::string& message, std::ostream& err) {
    err << "ragbrawl: " << message << "\n";
    // SDL returns 0 when the box was shown. The message is already in err by then, so a failed box
    // loses nothing.
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Ragbrawl cannot start", message.c_str(), nullptr) != 0)
        err << "ragbrawl: (no message box either: " << SDL_GetError() << ")\n";
}

}  // namespace

// Returns 2 for a DataDirError and 1 for other failures, including progress that could not be
// saved and a run the app stopped itself; 0 needs both a successful save and an empty stop reason.
int run_windowed(const Options& options, std::ostream& out, std::ostream& err) {
    try {
        WindowOptions wo;
        wo.width = options.width;
        wo.height = options.height;
        wo.fullscreen = options.fullscreen;
        wo.asset_dir = options.asset_dir;
        SdlWindow window(wo);
        SdlAudio audio;
        SdlInput input;
        DefaultInterstitialService ads;
        // Scripted and autopiloted play, for demos and for tests under a virtual display.
        InputScript script;
        if (!options.input_file.empty()) script = load_timeline(options.input_file);
        // Without a time limit the count is the largest 64-bit value, so in practice only a quit
        // request ends the source.
        const std::uint64_t last_frame = options.seconds ? frames_in(*options.seconds) : UINT64_MAX;
        // Declared after audio and ads because locals are destroyed in reverse order: the session
        // goes first, while the services it was started with still exist.
        std::unique_ptr<GameSession> session;
        try {
            // Only the three exceptions caught below get a message box; others go to the outer
            // handler, which writes to err alone.
            session = GameSession::start(options, audio, ads, err);
        } catch (const DataDirError& e) {
            report_start_failure(e.what(), err);
            return 2;
        } catch (const DataDirInUse& e) {
            report_start_failure(e.what(), err);
            return 1;
        } catch (const PrefError& e) {
            report_start_failure(e.what(), err);
            return 1;
        }
        App& app = *session->app;
        app.set_url_opener([&err](const std::string& url) {
            if (SDL_OpenURL(url.c_str()) != 0)
                err << "ragbrawl: could not open " << url << ": " << SDL_GetError() << "\n";
        });
        app.set_profiling(options.profile);
        FrameDriver driver(app, *session->prefs, ads, kUnsavedWarning);
        // The target rate is read again for each frame, so a change made while the game runs takes
        // effect at the next one. Without an input file the script pointer is null and the source
        // adds no scripted events.
        WindowSource source(
            window, input, [&] { return window.pace_frame(app.target_frame_rate()); },
            [&window] { window.toggle_fullscreen(); }, last_frame, options.input_file.empty() ? nullptr : &script);
        Autopilot autopilot;
        // The script's input and the device's both reach the game; the autopilot steers over them.
        if (!options.input_file.empty())
            driver.add_input([&script](std::uint64_t frame, InputState& state) { script.add_to(frame, state); });
        // The active scene is looked up on each call, so the autopilot follows scene changes.
        if (options.autopilot)
            driver.add_input(
                [&](std::uint64_t frame, InputState& state) { autopilot.drive(*app.active_scene(), frame, state); });
        FrameTimes frame_times;
        ScreenSink screen(window, source, options.frame_stats ? &frame_times : nullptr);
        driver.add_sink(screen);
        // Filled only on request, but declared outside the if so that the sink still exists while
        // the driver runs; recording below follows the same rule.
        std::optional<ScreenshotSink> shot;
        if (!options.screenshot_file.empty()) {
            // Capped so that a request past the end still falls within the run's length: frame 90
            // in a run of 60 becomes 60. With no requested time it is last_frame itself.
            const std::uint64_t at =
                std::min(options.screenshot_at ? frames_in(*options.screenshot_at) : last_frame, last_frame);
            driver.add_sink(shot.emplace(
                at, false,
                [&window, &options](FrameDriver&, std::string& error) {
                    return window.save_png(options.screenshot_file, error);
                },
                err));
        }
        std::optional<RecordingSink> recording;
        if (!options.record_file.empty())
            driver.add_sink(recording.emplace(options.seed, options.scene, *session->prefs, app.device_settings(),
                                              options.record_file, err));
        if (!driver.run(source)) return 1;
        if (options.profile) print_profile(app.profile(), out);
        if (options.frame_stats) frame_times.report(out, window.renderer_name(), window.width(), window.height());
        // Tried even when the app stopped itself, and the result is held back so that the stop
        // reason is still printed before returning.
        const bool saved = session->save_before_exit(err);
        if (!app.stop_reason().empty()) err << "ragbrawl: run stopped: " << app.stop_reason() << "\n";
        return saved && app.stop_reason().empty() ? 0 : 1;
    } catch (const std::exception& e) {
        err << "ragbrawl: " << e.what() << "\n";
        return 1;
    }
}

HeadlessHooks offscreen_hooks(const std::filesystem::path& asset_dir) {
    HeadlessHooks hooks;
    // asset_dir is captured by value because the hook outlives this call. Each picture gets its
    // own OffscreenVideo of the requested size, and an exception becomes the error text and false,
    // like an ordinary failed save.
    hooks.save_png = [asset_dir](const DrawList& list, int w, int h, const std::string& path, std::string& error) {
        try {
            OffscreenVideo video(w, h, asset_dir);
            video.present(list);
            return video.save_png(path, error);
        } catch (const std::exception& e) {
            error = e.what();
            return false;
        }
    };
    return hooks;
}

}  // namespace ragbrawl
