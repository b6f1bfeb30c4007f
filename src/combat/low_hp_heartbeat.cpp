/*
 * Counts down real time to the next beat while the player is alive and low on hit points, and sets
 * each interval from the fraction left.
 */
#include "combat/low_hp_heartbeat.hpp"

#include <algorithm>

#include "platform/app/app.hpp"

namespace ragbrawl {

bool Low_HP_Heartbeat::validate(std::string& error) const {
    if (below > 0 && below <= 1 && fast_Period > 0 && slow_Period >= fast_Period) return true;
    error = "Low_HP_Heartbeat needs 0 < below <= 1 and 0 < fast_Period <= slow_Period";
    return false;
}

void Low_HP_Heartbeat::on_frame() {
    const Stats& stats = *player_Stats;
    const App& app = app_of(*this);
    // Without a full value the fraction counts as 1, which keeps the heartbeat silent.
    const float fraction = stats.hpFull > 0 ? stats.hp / stats.hpFull : 1.0f;
    if (stats.dead() || !(fraction < below)) {
        beating_ = false;
        return;
    }
    // Returning before the countdown lets a beat resume where the pause caught it.
    if (app.paused()) return;
    if (!beating_) {
        beating_ = true;  // the first beat at once, as the warning
        until_beat_ = 0;
    }
    until_beat_ -= app.real_frame_delta();
    if (until_beat_ > 0) return;
    audio_Source->play_one_shot(beat_Clip);
    const float k = std::clamp(fraction / below, 0.0f, 1.0f);
    // At 0.15 with below at 0.3, k is 0.5 and the period 0.725 s. Adding keeps the overshoot, so
    // frame length does not shift the rhythm.
    until_beat_ += fast_Period + (slow_Period - fast_Period) * k;
    until_beat_ = std::max(until_beat_, 0.0f);
}

}  // namespace ragbrawl
