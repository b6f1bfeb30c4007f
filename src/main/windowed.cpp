#include "main/windowed.hpp"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
#include <sstream>

#include "main/autopilot.hpp"
#include "main/game_session.hpp"
#include "main/profile_report.hpp"
#include "main/replay.hpp"
#include "platform/services/ads_default.hpp"
#include "platform/app/card_input.hpp"
#include "platform/services/data_dir.hpp"
#include "platform/services/prefs.hpp"
#include "platform/services/input_script.hpp"
#include "platform/services/joystick.hpp"
#include "platform/app/scene_loader.hpp"
#include "platform/app/scene_draw.hpp"
#include "platform/sdl/sdl_audio.hpp"
#include "platform/sdl/sdl_input.hpp"
#include "platform/sdl/sdl_offscreen.hpp"
#include "platform/sdl/sdl_window.hpp"
#include "platform/services/ui.hpp"

namespace ragbrawl {

namespace {

constexpr int kDuelBuildIndex = 2;
constexpr const char* kUnsavedWarning = "Progress is not being saved (disk full or busy?) - still trying";

// Players who start the game from a desktop never see stderr: problems with the save folder
// also get a message box.
void report_start_failure(const std::string& message, std::ostream& err) {
    err << "ragbrawl: " << message << "\n";
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Ragbrawl cannot start", message.c_str(), nullptr) != 0)
        err << "ragbrawl: (no message box either: " << SDL_GetError() << ")\n";
}

// Digital keys and analog sticks share a player's steering; any steering holds "Fire1".
Vec2 combine(Vec2 keys, Vec2 stick) {
    Vec2 v = keys + stick;
    const float len = v.length();
    return len > 1 ? v / len : v;
}

std::string profile_overlay(const FrameProfile& now, const FrameProfile& then, double fps) {
    const double frames = static_cast<double>(now.frames - then.frames);
    if (frames <= 0) return {};
    auto us = [&](double a, double b) { return (a - b) * 1e6 / frames; };
    std::ostringstream s;
    s.precision(1);
    s << std::fixed << "fps " << fps << "  steps/frame " << static_cast<double>(now.fixed_steps - then.fixed_steps) / frames
      << "\ninput " << us(now.input, then.input) << " us   fixed hooks " << us(now.fixed_hooks, then.fixed_hooks)
      << " us   physics " << us(now.physics, then.physics) << " us\ncontacts " << us(now.contacts, then.contacts)
      << " us   frame hooks " << us(now.frame_hooks, then.frame_hooks) << " us   delayed "
      << us(now.delayed, then.delayed) << " us   render " << us(now.render, then.render) << " us";
    return s.str();
}

// Frame times of a window run, for --frame-stats: the work of each frame (input, simulation,
// drawing and presenting; the pacing wait left out) and the drawing part alone.
class FrameTimes {
public:
    void add(double work_s, double draw_s) {
        work_.push_back(static_cast<float>(work_s * 1e3));
        draw_.push_back(static_cast<float>(draw_s * 1e3));
    }
    void report(std::ostream& out, const std::string& renderer, int w, int h) {
        if (work_.empty()) return;
        out.setf(std::ios::fixed);
        out.precision(2);
        out << "frame times over " << work_.size() << " frames, renderer " << renderer << ", " << w << "x" << h
            << ":\n  whole frame: median " << percentile(work_, 0.5) << " ms, 95th percentile "
            << percentile(work_, 0.95) << " ms\n  drawing: median " << percentile(draw_, 0.5)
            << " ms, 95th percentile " << percentile(draw_, 0.95) << " ms\n";
    }

private:
    // Nearest-rank percentile.
    static float percentile(std::vector<float> v, double p) {
        std::sort(v.begin(), v.end());
        const auto rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(v.size())));
        return v[std::clamp<std::size_t>(rank, 1, v.size()) - 1];
    }
    std::vector<float> work_, draw_;
};

// Maps raw device input to the game's virtual input for one frame.
class InputMapper {
public:
    void map(const RawInput& raw, Scene& scene, InterstitialService& ads, int w, int h, bool duel, InputState& out) {
        out = {};
        out.space_down = raw.space_down;
        out.escape_down = raw.escape_down;
        out.fire2_down = raw.fire2_down;
        for (const PointerEvent& e : raw.pointer) {
            if (e.kind == PointerEvent::Kind::Down) {
                if (card_takes_press(ads, e.pos, w, h, out)) {
                    claimed_.push_back(e.id);
                    continue;
                }
                if (Button* b = button_at(scene, e.pos, w, h)) {
                    out.taps.push_back(b->object().path());
                    claimed_.push_back(e.id);
                    continue;
                }
            }
            const bool claimed = std::find(claimed_.begin(), claimed_.end(), e.id) != claimed_.end();
            if (e.kind == PointerEvent::Kind::Up && claimed) std::erase(claimed_, e.id);
            if (claimed) continue;
            // In the duel each half of the screen has its own stick.
            const int side = duel && e.pos.x > static_cast<float>(w) * 0.5f ? 1 : 0;
            if (e.kind == PointerEvent::Kind::Down) {
                sticks_[side].feed(e);
            } else {
                for (FloatingJoystick& j : sticks_) j.feed(e);
            }
        }
        if (ads.showing()) {
            card_takes_keys(ads, raw.ui_keys, out);
        } else {
            for (const std::string& key : raw.ui_keys)
                if (Button* b = button_for_key(scene, key)) out.taps.push_back(b->object().path());
        }
        const Vec2 p1_keys = duel ? raw.keys_axis : combine(raw.keys_axis, raw.keys_axis_p2);
        const Vec2 p1_dev = combine(p1_keys, raw.stick_axis);
        for (int p = 0; p < kMaxPlayers; ++p) {
            const auto i = static_cast<std::size_t>(p);
            const FloatingJoystick& j = sticks_[i];
            const Vec2 dev = p == 0 ? p1_dev : combine(raw.keys_axis_p2, raw.stick_axis_p2);
            const bool key_fire = p == 0 ? raw.fire1_key_held : raw.fire1_key_held_p2;
            if (j.active()) {
                out.joystick[i] = j.value();
                out.fire1_held[i] = true;
            } else {
                out.joystick[i] = dev;
                out.fire1_held[i] = key_fire || dev.x != 0 || dev.y != 0;
            }
        }
    }
    void release() {
        for (FloatingJoystick& j : sticks_) j.release();
        claimed_.clear();
    }
    void draw(DrawList& list, bool duel) const {
        list.joystick = sticks_[0].draw();
        if (duel && !list.joystick.visible) list.joystick = sticks_[1].draw();
    }

private:
    FloatingJoystick sticks_[kMaxPlayers]{FloatingJoystick(JoystickSettings{110, true, false, 0.5f}),
                                          FloatingJoystick(JoystickSettings{110, true, false, 0.5f})};
    std::vector<std::int64_t> claimed_;
};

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
        InputMapper mapper;
        RawInput raw;
        InputState state;
        DrawList draw;
        bool focused = true, show_profile = options.profile;
        app.set_profiling(show_profile);
        FrameProfile last_profile;
        std::string overlay;
        double fps = 0, fps_clock = 0;
        int fps_frames = 0;
        std::uint64_t loads_seen = app.scene_loads();
        Replay record;
        record.seed = options.seed;
        record.scene = options.scene;
        FrameTimes frame_times;
        for (std::uint64_t frame = 0; !app.quit_requested() && frame < last_frame; ++frame) {
            raw.clear_events();
            input.pump(raw, window.pointer_space());
            if (raw.quit_requested) break;
            if (raw.fullscreen_toggle) window.toggle_fullscreen();
            if (raw.render_reset) window.invalidate_caches();
            if (raw.profile_toggle) {
                show_profile = !show_profile;
                app.set_profiling(show_profile);
                overlay.clear();
            }
            bool pause_now = false;
            if (raw.focus_lost) {
                focused = false;
                mapper.release();
                input.release_all(raw);
                // Going to the background pauses a running game the way Space does, so the
                // player comes back to the pause overlay rather than to a fight in progress.
                pause_now = app.time_scale() > 0 && !ads.showing();
            }
            if (raw.focus_gained) focused = true;
            const double real_dt = window.pace_frame(app.target_frame_rate());
            const auto work_start = std::chrono::steady_clock::now();
            Scene& scene = *app.active_scene();
            const bool duel = scene.build_index() == kDuelBuildIndex;
            // Pause while the window is in the background: no game time passes.
            if (focused) {
                mapper.map(raw, scene, ads, window.width(), window.height(), duel, state);
                if (scripted) script.apply(frame, state);
                if (options.autopilot) autopilot.drive(scene, frame, state);
                if (!options.record_file.empty()) record.add(static_cast<float>(real_dt), state);
                app.input().begin_frame(state);
                app.run_frame(static_cast<float>(real_dt));
            } else if (pause_now) {
                state = {};
                state.space_down = true;
                if (!options.record_file.empty()) record.add(0.0f, state);
                app.input().begin_frame(state);
                app.run_frame(0.0f);
            } else {
                ads.update(real_dt);
            }
            if (app.scene_loads() != loads_seen) {
                loads_seen = app.scene_loads();
                mapper.release();
            }
            const auto t0 = std::chrono::steady_clock::now();
            Scene& shown = *app.active_scene();
            collect_draw_list(shown, app.interpolation_alpha(), focused ? app.frame_delta() : 0.0f, window.width(),
                              window.height(), draw);
            mapper.draw(draw, shown.build_index() == kDuelBuildIndex);
            if (ads.showing()) {
                draw.card.visible = true;
                ads.fill_card(draw.card);
            }
            fps_clock += real_dt;
            ++fps_frames;
            if (fps_clock >= 0.5) {
                fps = fps_frames / fps_clock;
                fps_clock = 0;
                fps_frames = 0;
                if (show_profile) {
                    overlay = profile_overlay(app.profile(), last_profile, fps);
                    last_profile = app.profile();
                }
            }
            draw.overlay = show_profile ? overlay : std::string();
            if (session->prefs->unsaved()) draw.warning = kUnsavedWarning;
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
            if (show_profile)
                app.profile().render += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        }
        if (!options.record_file.empty()) record.save(options.record_file);
        if (options.profile) print_profile(app.profile(), out);
        if (options.frame_stats) frame_times.report(out, window.renderer_name(), window.width(), window.height());
        return session->save_before_exit(err) ? 0 : 1;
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
