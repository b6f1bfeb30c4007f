/*
 * Compares hit points and score with the previous frame's values and turns the differences into
 * vibration, so the fight code never calls in here. A K.O. takes precedence over a hit, and the
 * device setting is checked at each pulse.
 */
#include "combat/hit_haptics.hpp"

#include <array>
#include <string>

#include "platform/app/app.hpp"

namespace ragbrawl {

bool vibration_on(App& app) { return app.device_settings().get(kVibrationSetting, 1) != 0; }

bool set_vibration_on(App& app, bool on) {
    if (app.device_settings().set(kVibrationSetting, on ? 1 : 0)) return true;
    app.log(app.device_settings().last_error());
    return false;
}

bool Hit_Haptics::validate(std::string& error) const {
    // A device caps a pattern anyway; beyond 1 s a pulse is no longer feedback.
    for (const std::int32_t ms : {hit_ms, ko_ms}) {
        if (ms < 1 || ms > 1000) {
            error = "Hit_Haptics.hit_ms and ko_ms must be 1 to 1000 milliseconds, got " + std::to_string(ms);
            return false;
        }
    }
    return true;
}

// Leaves an argument untouched when its reference is empty, so callers pass in the old value and
// see no change.
void Hit_Haptics::read(float& hp, std::int32_t& score) const {
    if (const Stats* s = Stats_.get()) hp = s->hp;
    if (const Manager* m = Manager_.get()) score = m->score;
}

// Takes the starting values as the baseline, so a score carried into the scene is not felt as a
// K.O.
void Hit_Haptics::on_start() { read(last_hp_, last_score_); }

void Hit_Haptics::on_frame() {
    float hp = last_hp_;
    std::int32_t score = last_score_;
    read(hp, score);
    const bool knocked_out = last_hp_ > 0 && hp <= 0;
    // A figure already at 0 or below gives no more hit pulses.
    const bool hit = hp < last_hp_ && !knocked_out && last_hp_ > 0;
    const bool bot_ko = score > last_score_;
    last_hp_ = hp;
    last_score_ = score;
    if (busy_ > 0) busy_ -= app_of(*this).real_frame_delta();
    // A K.O. ignores busy_ and may cut in on a running pattern.
    if (knocked_out || bot_ko)
        pulse(true);
    else if (hit && busy_ <= 0)
        pulse(false);
}

void Hit_Haptics::pulse(bool ko) {
    App& app = app_of(*this);
    DeviceFeatures& device = app.device_features();
    if (!device.can_vibrate() || !vibration_on(app)) return;
    if (ko) {
        const std::array<std::int32_t, 3> pattern{ko_ms, ko_ms / 2, ko_ms};
        device.vibrate(pattern);
        // With ko_ms at 120 the pattern is 120 + 60 + 120 ms, so hits wait 0.3 s.
        busy_ = 2.5f * static_cast<float>(ko_ms) / 1000.0f;  // on, off for half, on
    } else {
        const std::array<std::int32_t, 1> pattern{hit_ms};
        device.vibrate(pattern);
    }
}

}  // namespace ragbrawl
