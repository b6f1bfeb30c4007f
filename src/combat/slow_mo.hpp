// Owner of the global time scale: a fast impact drops a target far below zero, the current value
// follows it and the target creeps back to 1; the time scale is the current value clamped to
// 0.1..1. Space or "Fire2" pauses and resumes. The pause itself is the app's: this turns it into
// time, whoever asked for it (the player, the window in the background, the overlay's resume).
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/runtime.hpp"

namespace ragbrawl {

class Slow_Mo : public Component {
public:
    static constexpr const char* kTypeName = "Slow_Mo";

    float t = 0;          // current value
    float y = 0;          // target that t follows
    float slow_go = 0;    // rate at which t follows y, fraction per second
    float slow_back = 0;  // rate at which y returns to 1
    bool slow_mo_b = false;
    std::int32_t run_Mode = 1;  // 1 running, 0 paused: follows the app's pause

    template <class V>
    void describe(V& v) {
        v.field("t", t);
        v.field("y", y);
        v.field("slow_go", slow_go);
        v.field("slow_back", slow_back);
        v.field("slow_mo_b", slow_mo_b);
        v.field("run_Mode", run_Mode);
    }

    void on_start() override;
    void on_frame() override;
    bool validate(std::string& error) const override;

    // The slow-motion rule of an impact at `speed`: above 45, and only when enabled, the target
    // becomes 1 - speed / 29.
    void Slow_Mo_Go(float speed);

private:
    // Pausing stops the time scale at 0, resuming sets it to 1 for the rest of the frame.
    void follow_pause();
};

}  // namespace ragbrawl
