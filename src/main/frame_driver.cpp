/*
 * Runs the game frame by frame: it pulls input from the source, maps it, lets the layers change
 * it, tells the sinks, then runs the app or the runner in its place. Focus and visibility together
 * decide whether a frame runs the game, and the input state is shared by all these stages. Drawing
 * is separate and shows whatever the last step left.
 */
#include "main/frame_driver.hpp"

#include <utility>

#include "main/frame_times.hpp"
#include "platform/app/scene_draw.hpp"
#include "platform/services/ads.hpp"
#include "platform/services/prefs.hpp"

namespace ragbrawl {

// Needs an app that already has an active scene. Starting from the current load count keeps the
// first step from announcing that scene to the mapper again.
FrameDriver::FrameDriver(App& app, PrefStore& prefs, InterstitialService& ads, std::string unsaved_warning)
    : app_(app),
      prefs_(prefs),
      ads_(ads),
      unsaved_warning_(std::move(unsaved_warning)),
      show_profile_(app.profiling()),
      loads_seen_(app.scene_loads()) {
    mapper_.scene_changed(*app_.active_scene());
}

void FrameDriver::set_profiling(bool on) {
    show_profile_ = on;
    app_.set_profiling(on);
    overlay_.clear();
}

void FrameDriver::went_to_background(bool was_running) {
    // `was_running` is taken before the flag changes, so only the step from running to stopped
    // counts; hiding a window that has already lost focus does nothing more.
    if (!was_running || running()) return;
    mapper_.release();
    pause_now_ = !app_.paused();
}

void FrameDriver::take_window_events(const RawInput& raw) {
    if (raw.focus_lost) {
        const bool was = running();
        focused_ = false;
        went_to_background(was);
    }
    // Handled after the loss, so a frame with both events ends focused, and step then drops the
    // pending pause.
    if (raw.focus_gained) focused_ = true;
}

void FrameDriver::set_visible(bool visible) {
    const bool was = running();
    visible_ = visible;
    went_to_background(was);
}

void FrameDriver::ran(float dt) {
    // Cleared as it is read, so one request serves one frame.
    const bool focus_pause = std::exchange(focus_pause_, false);
    // Both sides of an online duel run the same frames: one side alone cannot pause it.
    if (focus_pause && !runner_) app_.request_pause(PauseReason::Focus);
    for (FrameSink* s : sinks_) s->ran(dt, state_, focus_pause);
    if (runner_) return runner_(dt, state_);
    app_.input().begin_frame(state_);
    app_.run_frame(dt);
}

bool FrameDriver::step(FrameSource& source) {
    if (failed_) return false;
    raw_.clear_events();
    double real_dt = 0;
    if (!source.next(raw_, real_dt)) return false;
    take_window_events(raw_);
    const std::uint64_t frame = frames_++;
    if (running()) {
        pause_now_ = false;
        app_.note_input(raw_);
        const WindowCommands commands = mapper_.map(raw_, *app_.active_scene(), ads_, source.screen(), state_);
        if (commands.profile_toggle) set_profiling(!show_profile_);
        source.command(commands);
        // Layers run after the mapper, so they can override its result, and before `ran`, so a
        // pause they request applies to this same frame.
        for (const InputLayer& layer : layers_) layer(frame, state_);
        ran(static_cast<float>(real_dt));
    } else if (pause_now_) {
        // The frame the window goes to the background, a running game is asked to pause and runs
        // one frame without time to take it up, so the player comes back to the pause overlay
        // rather than to a fight in progress.
        pause_now_ = false;
        // Drops input held from the last running frame.
        state_ = {};
        focus_pause_ = true;
        ran(0.0f);
    } else {
        ads_.update(real_dt);
    }
    // Checked after the frame, since running it may load a scene.
    if (app_.scene_loads() != loads_seen_) {
        loads_seen_ = app_.scene_loads();
        mapper_.scene_changed(*app_.active_scene());
    }
    for (FrameSink* s : sinks_)
        if (!s->frame_done(*this, real_dt)) {
            failed_ = true;
            return false;
        }
    return true;
}

bool FrameDriver::run(FrameSource& source) {
    // Quit is tested first, so no further frame is pulled from the source after it.
    while (!app_.quit_requested() && step(source)) {
    }
    return !failed_ && finish();
}

bool FrameDriver::finish() {
    for (FrameSink* s : sinks_)
        if (!s->finish(*this)) return false;
    return true;
}

void FrameDriver::draw(DrawList& draw, float effects_dt, const ScreenMetrics& screen) {
    Scene& shown = *app_.active_scene();
    advance_effects(shown, app_.interpolation_alpha(), effects_dt);
    collect_draw_list(shown, app_.interpolation_alpha(), screen, draw);
    mapper_.draw(draw);
    if (ads_.showing()) {
        draw.card.visible = true;
        ads_.fill_card(draw.card);
    }
}

void FrameDriver::draw_screen(DrawList& draw, double real_dt, const ScreenMetrics& screen) {
    this->draw(draw, running() ? app_.frame_delta() : 0.0f, screen);
    fps_clock_ += real_dt;
    ++fps_frames_;
    // Averages over at least half a second: 30 frames in 0.5 s give 60.
    if (fps_clock_ >= 0.5) {
        fps_ = fps_frames_ / fps_clock_;
        fps_clock_ = 0;
        fps_frames_ = 0;
        if (show_profile_) {
            overlay_ = profile_overlay(app_.profile(), last_profile_, fps_);
            last_profile_ = app_.profile();
        }
    }
    draw.overlay = show_profile_ ? overlay_ : std::string();
    if (prefs_.unsaved()) draw.warning = unsaved_warning_;
}

}  // namespace ragbrawl
