/*
 * Counts real time down to the next bar, plays it and moves on, wrapping at the end of the list.
 * The position and the wait go into the scene memo on each frame that counts, and on_start picks
 * them up after a reload.
 */
#include "run/music_loop.hpp"

#include <algorithm>

#include "platform/app/app.hpp"

namespace ragbrawl {

bool Music_Loop::validate(std::string& error) const {
    // Written so that NaN fails the test as well.
    if (bar_Seconds >= 0.1f) return true;
    error = "Music_Loop.bar_Seconds must be at least 0.1, got " + std::to_string(bar_Seconds);
    return false;
}

namespace {

constexpr const char* kBarKey = "music_bar";
constexpr const char* kWaitKey = "music_wait_ms";

}  // namespace

void Music_Loop::on_start() {
    auto& memo = app_of(*this).scene_memo();
    const auto bar = memo.find(kBarKey);
    const auto wait = memo.find(kWaitKey);
    if (bar == memo.end() || wait == memo.end() || bars.empty()) return;
    // The remembered index may not fit this list: 9 with 8 bars becomes 1. Negatives are raised to
    // 0 first, as the unsigned cast would turn them into huge numbers.
    next_ = static_cast<std::size_t>(std::max(bar->second, 0)) % bars.size();
    until_bar_ = std::clamp(wait->second, 0, static_cast<std::int32_t>(bar_Seconds * 1000)) / 1000.0;
}

void Music_Loop::remember() {
    auto& memo = app_of(*this).scene_memo();
    memo[kBarKey] = static_cast<std::int32_t>(next_);
    memo[kWaitKey] = static_cast<std::int32_t>(until_bar_ * 1000);
}

void Music_Loop::on_frame() {
    if (bars.empty()) return;
    const App& app = app_of(*this);
    // Only a focus pause stops the countdown; the music plays on through other pauses.
    if (app.pause_reason() == PauseReason::Focus) return;
    until_bar_ -= app.real_frame_delta();
    remember();
    if (until_bar_ > 0) return;
    // Muted, the bar is skipped but counted, so the loop keeps its place in time.
    if (app.listener_volume() > 0 && app.master_volume() > 0) audio_Source->play_one_shot(bars[next_]);
    next_ = (next_ + 1) % bars.size();
    // Added, not assigned, to carry lateness over: at -0.05 with 1.2 second bars the next wait is
    // 1.15.
    until_bar_ += bar_Seconds;
    if (until_bar_ < 0) until_bar_ = 0;  // after a long stall start afresh, not in a burst
    remember();
}

}  // namespace ragbrawl
