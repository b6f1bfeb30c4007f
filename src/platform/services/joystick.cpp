/*
 * Turns one finger's pointer events into a deflection. A free press through feed sets the base,
 * moves go through move_to, and a lift or release() centres the stick. Positions stay in screen
 * pixels with y down, while deflection_ is a share of the radius with y up, so move_to and draw
 * each flip y.
 */
#include "platform/services/joystick.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace ragbrawl {

namespace {

void validate(const JoystickSettings& s) {
    if (!std::isfinite(s.radius) || s.radius <= 0)
        throw std::invalid_argument("joystick radius must be a positive number of pixels, got " +
                                    std::to_string(s.radius));
    if (!std::isfinite(s.snap_threshold) || s.snap_threshold < 0 || s.snap_threshold > 1)
        throw std::invalid_argument("joystick snap threshold must be within 0..1, got " +
                                    std::to_string(s.snap_threshold));
}

float snap_axis(float v, float threshold) {
    // The test for 0 matters at threshold 0, where a centred axis would otherwise read -1.
    if (std::fabs(v) < threshold || v == 0) return 0;
    return v > 0 ? 1.0f : -1.0f;
}

}  // namespace

float touch_stick_radius(int w, int h) {
    constexpr float kShare = 0.14f;  // of the short side, per radius
    constexpr float kSmallest = 24;  // a tiny window still steers by more than a pixel or two
    const int short_side = std::max(0, std::min(w, h));
    // A 1920 x 1080 screen gives 151.2, rounded to 151; 100 x 100 gives 14, raised to 24.
    return std::max(kSmallest, std::round(kShare * static_cast<float>(short_side)));
}

FloatingJoystick::FloatingJoystick(const JoystickSettings& settings) : settings_(settings) { validate(settings_); }

void FloatingJoystick::set_settings(const JoystickSettings& settings) {
    validate(settings);
    // Taken with the old radius, before it is replaced. Half deflection at radius 80 is 40 pixels,
    // which becomes 0.25 at radius 160, so the knob stays put.
    const Vec2 knob = draw().knob;
    settings_ = settings;
    if (active()) move_to(knob);
}

bool FloatingJoystick::feed(const PointerEvent& e, bool claimed_by_ui) {
    if (!mathx::finite(e.pos)) return false;
    switch (e.kind) {
        case PointerEvent::Kind::Down:
            if (finger_ && *finger_ == e.id) {  // same finger pressed again: its lift was lost
                release();
            }
            // A refused finger is not remembered, so its later moves and lift do not match either.
            if (finger_ || claimed_by_ui) return false;
            finger_ = e.id;
            base_ = e.pos;
            deflection_ = {};
            return true;
        case PointerEvent::Kind::Move:
            if (!finger_ || *finger_ != e.id) return false;
            move_to(e.pos);
            return true;
        case PointerEvent::Kind::Up:
            if (!finger_ || *finger_ != e.id) return false;
            release();
            return true;
    }
    return false;
}

void FloatingJoystick::release() {
    finger_.reset();
    deflection_ = {};
}

void FloatingJoystick::move_to(Vec2 finger_pos) {
    Vec2 offset = finger_pos - base_;
    const float len = offset.length();
    if (len > settings_.radius) {
        // The radius is positive, so `len` cannot be 0 here. A finger 120 pixels right at radius
        // 80 gives deflection 1, and with `follow` the base moves 40 right.
        const Vec2 dir = offset / len;
        if (settings_.follow) base_ = finger_pos - dir * settings_.radius;
        offset = dir * settings_.radius;
    }
    // Screen y grows downwards; the game's y grows upwards.
    deflection_ = {offset.x / settings_.radius, -offset.y / settings_.radius};
}

Vec2 FloatingJoystick::value() const {
    if (!settings_.snap) return deflection_;
    return {snap_axis(deflection_.x, settings_.snap_threshold), snap_axis(deflection_.y, settings_.snap_threshold)};
}

DrawJoystick FloatingJoystick::draw() const {
    DrawJoystick d;
    d.visible = active();
    d.base = base_;
    d.knob = base_ + Vec2{deflection_.x, -deflection_.y} * settings_.radius;
    d.radius = settings_.radius;
    return d;
}

}  // namespace ragbrawl
