/*
 * Keeps one frame's input and answers queries about it, also for Joystick components. begin_frame
 * must run once per frame before the queries: it bounds the sticks and compares "Fire1" with the
 * frame before, so a second call with the same state would lose the press. A player number out of
 * range reads as neutral.
 */
#include "platform/services/input.hpp"

#include <cmath>

namespace ragbrawl {

namespace {
bool valid_player(int p) { return p >= 0 && p < kMaxPlayers; }
// NaN and both infinities become 0, not full deflection.
float clamp_axis(float v) { return std::isfinite(v) ? std::fmax(-1.0f, std::fmin(1.0f, v)) : 0.0f; }
}  // namespace

void Input::begin_frame(const InputState& next) {
    cur_ = next;
    for (int p = 0; p < kMaxPlayers; ++p) {
        auto i = static_cast<std::size_t>(p);
        cur_.joystick[i] = {clamp_axis(cur_.joystick[i].x), clamp_axis(cur_.joystick[i].y)};
        // The edge needs last frame's value, so prev_fire1_ is overwritten only afterwards: held
        // on frames 4 and 5 reads as down on 4 alone.
        fire1_down_[i] = cur_.fire1_held[i] && !prev_fire1_[i];
        prev_fire1_[i] = cur_.fire1_held[i];
    }
}

bool Input::button_down(VirtualButton b, int player) const {
    if (!valid_player(player)) return false;
    switch (b) {
        case VirtualButton::Fire1:
            return fire1_down_[static_cast<std::size_t>(player)];
        case VirtualButton::Fire2:
            // Shared: each valid player gets the same answer.
            return cur_.fire2_down;
    }
    return false;
}

// "Fire2" is only ever pressed: it is never held.
bool Input::button_held(VirtualButton b, int player) const {
    if (!valid_player(player)) return false;
    return b == VirtualButton::Fire1 && cur_.fire1_held[static_cast<std::size_t>(player)];
}

bool Input::key_down(Key k) const {
    switch (k) {
        case Key::Space:
            return cur_.space_down;
        case Key::Escape:
            return cur_.escape_down;
    }
    return false;
}

Vec2 Input::joystick(int player) const {
    return valid_player(player) ? cur_.joystick[static_cast<std::size_t>(player)] : Vec2{};
}

namespace {
// With threshold 0.5, 0.5 reads 1 and 0.49 reads 0.
float snap(float v, bool on, float threshold) {
    if (!on) return v;
    if (v >= threshold) return 1;
    if (v <= -threshold) return -1;
    return 0;
}
}  // namespace

float Joystick::horizontal() const { return snap(scene().service<Input>().joystick(player).x, snap_x, snap_threshold); }
float Joystick::vertical() const { return snap(scene().service<Input>().joystick(player).y, snap_y, snap_threshold); }

}  // namespace ragbrawl
