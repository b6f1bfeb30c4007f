#include "run/music_loop.hpp"

#include "platform/app/app.hpp"

namespace ragbrawl {

bool Music_Loop::validate(std::string& error) const {
    if (bar_Seconds >= 0.1f) return true;
    error = "Music_Loop.bar_Seconds must be at least 0.1, got " + std::to_string(bar_Seconds);
    return false;
}

void Music_Loop::on_frame() {
    if (bars.empty()) return;
    const App& app = app_of(*this);
    if (app.pause_reason() == PauseReason::Focus) return;
    until_bar_ -= app.real_frame_delta();
    if (until_bar_ > 0) return;
    // Muted, the bar is skipped but counted, so the loop keeps its place in time.
    if (app.listener_volume() > 0 && app.master_volume() > 0) audio_Source->play_one_shot(bars[next_]);
    next_ = (next_ + 1) % bars.size();
    until_bar_ += bar_Seconds;
    if (until_bar_ < 0) until_bar_ = 0;  // after a long stall start afresh, not in a burst
}

}  // namespace ragbrawl
