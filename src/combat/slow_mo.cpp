#include "combat/slow_mo.hpp"

#include "platform/app/app.hpp"
#include "platform/core/math.hpp"
#include "platform/services/input.hpp"

namespace ragbrawl {

namespace {

constexpr float kMinSpeed = 45;  // only faster impacts slow the game
constexpr float kMinScale = 0.1f;
constexpr float kMaxScale = 1.0f;

// t clamped to the time-scale range; a NaN reads as the slowest speed rather than reaching the
// runtime's clock.
float scale_of(float t) {
    if (!(t >= kMinScale)) return kMinScale;
    return t > kMaxScale ? kMaxScale : t;
}

}  // namespace

bool Slow_Mo::validate(std::string& error) const {
    if (run_Mode == 0 || run_Mode == 1) return true;
    error = "Slow_Mo.run_Mode must be 1 (running) or 0 (paused), got " + std::to_string(run_Mode);
    return false;
}

void Slow_Mo::Slow_Mo_Go(float speed) {
    if (speed > kMinSpeed && slow_mo_b) y = speed / -29.0f + 1.0f;
}

// Scene data that starts the scene paused pauses the app with it.
void Slow_Mo::on_start() {
    App& a = app_of(*this);
    if (run_Mode != 0 || a.paused()) return;
    a.request_pause(PauseReason::Player);
    a.set_time_scale(0);
}

void Slow_Mo::on_frame() {
    App& a = app_of(*this);
    follow_pause();  // a pause or resume asked for since the last frame
    if (run_Mode == 1) {
        const float frame_dt = dt();
        const float target = y;
        t = mathx::lerp(t, target, frame_dt * slow_go);
        y = mathx::lerp(y, 1.0f, frame_dt * slow_back);
        a.set_time_scale(scale_of(t));
    }

    // A hold is ended by the screen that holds, never by the pause key.
    const Input& input = a.input();
    if (a.pause_reason() == PauseReason::Hold) return;
    if (input.key_down(Key::Space) || input.button_down(VirtualButton::Fire2)) {
        if (a.paused())
            a.request_resume();
        else
            a.request_pause(PauseReason::Player);
        follow_pause();
    }
}

void Slow_Mo::follow_pause() {
    App& a = app_of(*this);
    if (a.paused() && run_Mode == 1) {
        a.set_time_scale(0);
        run_Mode = 0;
    } else if (!a.paused() && run_Mode == 0) {
        a.set_time_scale(1);
        run_Mode = 1;
    }
}

}  // namespace ragbrawl
