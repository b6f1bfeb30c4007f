// A simple, honest pilot for headless runs and demos: it steers player 0 the way a person would,
// through the joystick and "Fire1" only. It charges the nearest living bot, swings across it to
// build weapon speed, and lets go to rest when stamina runs low.
#pragma once

#include <cstdint>

#include "platform/services/input.hpp"

namespace ragbrawl {

class Scene;

class Autopilot {
public:
    static constexpr float kRestBelow = 15;    // stamina at which it stops steering
    static constexpr float kResumeAbove = 60;  // stamina at which it steers again

    // Sets player 0's joystick and "Fire1" for this frame from what the scene shows.
    void drive(Scene& scene, std::uint64_t frame, InputState& state);
    bool resting() const { return resting_; }

private:
    bool resting_ = false;
};

}  // namespace ragbrawl
