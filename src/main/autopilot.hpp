// A simple, honest pilot for headless runs and demos: it steers one player (0 unless told) the way
// a person would, through that player's joystick and "Fire1" only. It charges the nearest living
// bot (or, told to fight fighters, in a scene without a bot the nearest other fighter: both sides
// of an online duel), swings across it to build weapon speed, and lets go to rest when stamina
// runs low.
#pragma once

#include <cstdint>

#include "platform/services/input.hpp"

namespace ragbrawl {

class Scene;

class Autopilot {
public:
    static constexpr float kRestBelow = 15;    // stamina at which it stops steering
    static constexpr float kResumeAbove = 60;  // stamina at which it steers again

    explicit Autopilot(int player = 0, bool fight_fighters = false)
        : player_(player), fight_fighters_(fight_fighters) {}

    // Sets its player's joystick and "Fire1" for this frame from what the scene shows.
    void drive(Scene& scene, std::uint64_t frame, InputState& state);
    bool resting() const { return resting_; }

private:
    int player_ = 0;
    bool fight_fighters_ = false;
    bool resting_ = false;
};

}  // namespace ragbrawl
