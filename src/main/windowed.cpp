#include "main/windowed.hpp"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <iostream>

#include "main/autopilot.hpp"
#include "main/game_session.hpp"
#include "main/profile_report.hpp"
#include "main/replay.hpp"
#include "main/window_frame.hpp"
#include "platform/services/ads_default.hpp"
#include "platform/services/data_dir.hpp"
#include "platform/services/prefs.hpp"
#include "platform/services/input_script.hpp"
#include "platform/app/scene_loader.hpp"
#include "platform/sdl/sdl_audio.hpp"
#include "platform/sdl/sdl_input.hpp"
#include "platform/sdl/sdl_offscreen.hpp"
#include "platform/sdl/sdl_window.hpp"

namespace ragbrawl {

namespace {

constexpr const char* kUnsavedWarning = "Progress is not being saved (disk full or busy?) - still trying";

// Players who start the game from a desktop never see stderr: problems with the save folder
// also get a message box.
void report_start_failure(const std::string& message, std::ostream& err) {
    err << "ragbrawl: " << message << "\n";
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Ragbrawl cannot start", message.c_str(), nullptr) != 0)
        err << "ragbrawl: (no message box either: " << SDL_GetError() << ")\n";
}

}  // namespace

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
        const bool scripted = !options.input_file.empty();
        if (scripted) script = InputScript::load_file(options.input_file);
        Autopilot autopilot;
        const std::uint64_t last_frame =
            options.seconds ? frames_in(*options.seconds) : UINT64_MAX;
        const std::uint64_t shot_frame =
            options.screenshot_at ? frames_in(*options.screenshot_at) : last_frame;
        std::unique_ptr<GameSession> session;
        try {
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
            if (SDL_OpenURL(url.c_str()) != 0) err << "ragbrawl: could not open " << url << ": " << SDL_GetError() << "\n";
        });
        app.set_profiling(options.profile);
        WindowFrame frame_loop(app, *session->prefs, ads, kUnsavedWarning);
        RawInput raw;
        DrawList draw;
        Replay record;
        record.seed = options.seed;
        record.scene = options.scene;
        FrameTimes frame_times;
        std::uint64_t frame = 0;
        const WindowFrame::Adjust adjust = [&](InputState& state) {
            if (scripted) script.apply(frame, state);
            if (options.autopilot) autopilot.drive(*app.active_scene(), frame, state);
        };
        WindowFrame::Ran ran;
        if (!options.record_file.empty()) ran = [&record](float dt, const InputState& state, bool focus_pause) {
            record.add(dt, state, focus_pause);
        };
        for (; !app.quit_requested() && frame < last_frame; ++frame) {
            raw.clear_events();
            input.pump(raw, window.pointer_space());
            if (raw.quit_requested) break;
            if (raw.fullscreen_toggle) window.toggle_fullscreen();
            if (raw.render_reset) window.invalidate_caches();
            frame_loop.take_events(raw);
            if (raw.focus_lost) input.release_all(raw);
            const double real_dt = window.pace_frame(app.target_frame_rate());
            const auto work_start = std::chrono::steady_clock::now();
            frame_loop.run(raw, real_dt, window.width(), window.height(), adjust, ran);
            const auto t0 = std::chrono::steady_clock::now();
            frame_loop.draw(draw, real_dt, window.width(), window.height());
            window.present(draw);
            if (options.frame_stats) {
                const auto done = std::chrono::steady_clock::now();
                frame_times.add(std::chrono::duration<double>(done - work_start).count(),
                                std::chrono::duration<double>(done - t0).count());
            }
            if (!options.screenshot_file.empty() && frame + 1 == std::min(shot_frame, last_frame)) {
                std::string error;
                if (!window.save_png(options.screenshot_file, error)) throw std::runtime_error("screenshot failed: " + error);
            }
            if (frame_loop.profiling())
                app.profile().render += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        }
        if (!options.record_file.empty()) record.save(options.record_file);
        if (options.profile) print_profile(app.profile(), out);
        if (options.frame_stats) frame_times.report(out, window.renderer_name(), window.width(), window.height());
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
