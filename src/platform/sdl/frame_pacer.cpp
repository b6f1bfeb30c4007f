/*
 * Spaces out calls on SDL's performance counter by moving a deadline forward one period at a time,
 * so a small overshoot in one frame does not add to the next.
 */
#include "platform/sdl/frame_pacer.hpp"

#include <SDL.h>

#include <cmath>

namespace ragbrawl {

FramePacer::FramePacer() : frequency_(SDL_GetPerformanceFrequency()), last_(SDL_GetPerformanceCounter()) {}

double FramePacer::pace(double target_fps) {
    if (std::isfinite(target_fps) && target_fps > 0) {
        const auto period = static_cast<std::uint64_t>(static_cast<double>(frequency_) / target_fps);
        std::uint64_t now = SDL_GetPerformanceCounter();
        // With a period of 100 and a deadline of 1000, a call at 1150 moves the deadline to 1100
        // and returns without waiting, while one at 1201 restarts from now, at 1301.
        if (!scheduled_ || now > deadline_ + 2 * period) {
            deadline_ = (scheduled_ ? now : last_) + period;
            scheduled_ = true;
        } else {
            deadline_ += period;
        }
        // Coarse sleep until about a millisecond before the deadline, then yield-wait the rest
        // (SDL_Delay alone can overshoot by a scheduler tick).
        while ((now = SDL_GetPerformanceCounter()) < deadline_) {
            const double remaining_ms = static_cast<double>(deadline_ - now) * 1000.0 / frequency_;
            SDL_Delay(remaining_ms > 2.0 ? static_cast<Uint32>(remaining_ms - 1.0) : 0);
        }
    } else {
        // Forgets the old deadline, so the next limited call schedules from `last_`.
        scheduled_ = false;
    }
    const std::uint64_t now = SDL_GetPerformanceCounter();
    const double dt = static_cast<double>(now - last_) / static_cast<double>(frequency_);
    last_ = now;
    return dt;
}

}  // namespace ragbrawl
