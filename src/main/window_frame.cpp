/*
 * Runs one window frame: turns raw device input into per-player game input, steps the app, then
 * fills the draw list with the scene, stick, ad card and profile text. Events are taken first,
 * since focus and visibility decide whether run plays a normal frame, a single pausing frame, or
 * none. Touch state lives in the mapper across frames, and is dropped when the window goes to the
 * background or a scene loads. Frame timings are gathered separately for a percentile report.
 */
#include "main/window_frame.hpp"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <sstream>

#include "platform/app/card_input.hpp"
#include "platform/app/scene_draw.hpp"
#include "platform/services/ads.hpp"
#include "platform/services/prefs.hpp"
#include "platform/services/ui.hpp"

namespace ragbrawl {

namespace {

// Digital keys and analog sticks share a player's steering; any steering holds "Fire1".
Vec2 combine(Vec2 keys, Vec2 stick) {
    // Sums longer than 1 are scaled back to length 1, so (1,0) plus (0,1) gives about (0.71,0.71),
    // while a gentle (0.3,0) keeps its size.
    Vec2 v = keys + stick;
    const float len = v.length();
    return len > 1 ? v / len : v;
}

// Nearest-rank percentile.
float percentile(std::vector<float> v, double p) {
    // Sorts its own copy, leaving the caller's samples in recorded order. The vector must not be
    // empty. With 10 samples, p = 0.95 gives ceil(9.5) = 10, so index 9.
    std::sort(v.begin(), v.end());
    const auto rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(v.size())));
    return v[std::clamp<std::size_t>(rank, 1, v.size()) - 1];
}

}  // namespace

std::string profile_overlay(const FrameProfile& now, const FrameProfile& then, double fps) {
    // The counters are running totals, so both snapshots are subtracted; no frames between them
    // yields an empty text instead of a division by zero.
    const double frames = static_cast<double>(now.frames - then.frames);
    if (frames <= 0) return {};
    // Seconds over the interval become microseconds per frame: 0.03 s over 30 frames shows as
    // 1000.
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

void FrameTimes::add(double work_s, double draw_s) {
    work_.push_back(static_cast<float>(work_s * 1e3));
    draw_.push_back(static_cast<float>(draw_s * 1e3));
}

void FrameTimes::report(std::ostream& out, const std::string& renderer, int w, int h) const {
    // percentile needs at least one sample; add grows both lists together, so checking one covers
    // both.
    if (work_.empty()) return;
    out.setf(std::ios::fixed);
    out.precision(2);
    out << "frame times over " << work_.size() << " frames, renderer " << renderer << ", " << w << "x" << h
        << ":\n  whole frame: median " << percentile(work_, 0.5) << " ms, 95th percentile " << percentile(work_, 0.95)
        << " ms\n  drawing: median " << percentile(draw_, 0.5) << " ms, 95th percentile " << percentile(draw_, 0.95)
        << " ms\n";
}

// A press is offered to the ad card, then to the scene's buttons, and last to the sticks. Whoever
// takes it claims the pointer id, so later moves of that finger cannot steer.
void InputMapper::map(const RawInput& raw, Scene& scene, InterstitialService& ads, int w, int h, bool duel,
                      InputState& out) {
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
        // Looked up before the erase, so the lifting event of a claimed finger is also kept from
        // the sticks, and the id is free for reuse afterwards.
        const bool claimed = std::find(claimed_.begin(), claimed_.end(), e.id) != claimed_.end();
        if (e.kind == PointerEvent::Kind::Up && claimed) std::erase(claimed_, e.id);
        if (claimed) continue;
        // In the duel each half of the screen has its own stick.
        const int side = duel && e.pos.x > static_cast<float>(w) * 0.5f ? 1 : 0;
        if (e.kind == PointerEvent::Kind::Down) {
            sticks_[side].feed(e);
        } else {
            // A finger may have crossed the middle since its press, so its position cannot tell
            // which stick it belongs to; both hear the event.
            for (FloatingJoystick& j : sticks_) j.feed(e);
        }
    }
    if (ads.showing()) {
        card_takes_keys(ads, raw.ui_keys, out);
    } else {
        for (const std::string& key : raw.ui_keys)
            if (Button* b = button_for_key(scene, key)) out.taps.push_back(b->object().path());
    }
    // Outside the duel the second key set steers player one too.
    const Vec2 p1_keys = duel ? raw.keys_axis : combine(raw.keys_axis, raw.keys_axis_p2);
    const Vec2 p1_dev = combine(p1_keys, raw.stick_axis);
    for (int p = 0; p < kMaxPlayers; ++p) {
        const auto i = static_cast<std::size_t>(p);
        const FloatingJoystick& j = sticks_[i];
        const Vec2 dev = p == 0 ? p1_dev : combine(raw.keys_axis_p2, raw.stick_axis_p2);
        const bool key_fire = p == 0 ? raw.fire1_key_held : raw.fire1_key_held_p2;
        // An active touch stick replaces keys and analog steering instead of adding to them, and
        // holds fire even when its value is zero.
        if (j.active()) {
            out.joystick[i] = j.value();
            out.fire1_held[i] = true;
        } else {
            out.joystick[i] = dev;
            out.fire1_held[i] = key_fire || dev.x != 0 || dev.y != 0;
        }
    }
}

void InputMapper::release() {
    for (FloatingJoystick& j : sticks_) j.release();
    claimed_.clear();
}

void InputMapper::draw(DrawList& list, bool duel) const {
    // The draw list has room for one stick, so in a duel the second shows when the first is not
    // visible.
    list.joystick = sticks_[0].draw();
    if (duel && !list.joystick.visible) list.joystick = sticks_[1].draw();
}

WindowFrame::WindowFrame(App& app, PrefStore& prefs, InterstitialService& ads, std::string unsaved_warning)
    : app_(app), prefs_(prefs), ads_(ads), unsaved_warning_(std::move(unsaved_warning)),
      show_profile_(app.profiling()), loads_seen_(app.scene_loads()) {}

void WindowFrame::set_profiling(bool on) {
    show_profile_ = on;
    app_.set_profiling(on);
    overlay_.clear();
}

// Acts just on the change from running to not running, so losing focus and then visibility asks
// for one pause. Callers must read running() before they change a flag.
void WindowFrame::went_to_background(bool was_running) {
    if (!was_running || running()) return;
    mapper_.release();
    pause_now_ = !app_.paused();
}

// Loss is handled before gain, so a frame carrying both ends focused but with its touches
// released.
void WindowFrame::take_events(const RawInput& raw) {
    if (raw.profile_toggle) set_profiling(!show_profile_);
    if (raw.focus_lost) {
        const bool was = running();
        focused_ = false;
        went_to_background(was);
    }
    if (raw.focus_gained) focused_ = true;
}

void WindowFrame::set_visible(bool visible) {
    const bool was = running();
    visible_ = visible;
    went_to_background(was);
}

// When running, plays a normal frame; on the first frame after going to the background, plays one
// frame that pauses the game; after that, just the ads' clock advances.
void WindowFrame::run(const RawInput& raw, double real_dt, int w, int h, const Adjust& adjust, const Ran& ran) {
    Scene& scene = *app_.active_scene();
    if (running()) {
        pause_now_ = false;
        mapper_.map(raw, scene, ads_, w, h, scene.build_index() == kDuelBuildIndex, state_);
        // Adjusting comes before ran, so the observer sees the same input the app is about to
        // receive.
        if (adjust) adjust(state_);
        if (ran) ran(static_cast<float>(real_dt), state_, false);
        app_.input().begin_frame(state_);
        app_.run_frame(static_cast<float>(real_dt));
    } else if (pause_now_) {
        pause_now_ = false;
        app_.request_pause(PauseReason::Focus);
        // Empty input and a zero delta let the pause request go through a frame without game time
        // passing or held buttons acting.
        state_ = {};
        if (ran) ran(0.0f, state_, true);
        app_.input().begin_frame(state_);
        app_.run_frame(0.0f);
    } else {
        ads_.update(real_dt);
    }
    // Fingers held during a scene load must not go on steering in the new scene.
    if (app_.scene_loads() != loads_seen_) {
        loads_seen_ = app_.scene_loads();
        mapper_.release();
    }
}

void WindowFrame::draw(DrawList& draw, double real_dt, int w, int h) {
    Scene& shown = *app_.active_scene();
    // A zero delta freezes the effects while the window is in the background.
    advance_effects(shown, app_.interpolation_alpha(), running() ? app_.frame_delta() : 0.0f);
    collect_draw_list(shown, app_.interpolation_alpha(), w, h, draw);
    mapper_.draw(draw, shown.build_index() == kDuelBuildIndex);
    if (ads_.showing()) {
        draw.card.visible = true;
        ads_.fill_card(draw.card);
    }
    fps_clock_ += real_dt;
    ++fps_frames_;
    // Averages over at least half a second: 30 frames in 0.5 s read as 60. The overlay text stays
    // unchanged in between, and its snapshot becomes the base for the next interval.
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
