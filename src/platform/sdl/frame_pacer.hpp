// Sleeps the main loop to a target frame rate (vsync is off; the loop paces itself).
#pragma once

#include <cstdint>

namespace ragbrawl {

class FramePacer {
public:
    FramePacer();

    // Waits until one frame period after the previous deadline, then returns the real seconds
    // since the previous call. A loop that fell more than a frame behind starts a fresh
    // schedule instead of rushing frames to catch up. `target_fps` <= 0 (or not finite) does
    // not wait.
    double pace(double target_fps);

private:
    std::uint64_t frequency_;
    std::uint64_t last_;
    std::uint64_t deadline_ = 0;
    bool scheduled_ = false;
};

}  // namespace ragbrawl
