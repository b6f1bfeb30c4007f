// Virtual input of one frame: "Fire1"/"Fire2" buttons, Space and Escape keys, the on-screen
// joystick, and taps on UI buttons. Backends and scripts fill an InputState; the runtime derives
// the "went down this frame" edges.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/core/runtime.hpp"

namespace ragbrawl {

enum class Key { Space, Escape };
// The virtual buttons, named "Fire1" (held while steering, per player) and "Fire2" (pause) in
// input timelines and bindings.
enum class VirtualButton { Fire1, Fire2 };

inline constexpr int kMaxPlayers = 2;

struct InputState {
    std::array<Vec2, kMaxPlayers> joystick{};  // each axis in -1 .. 1
    std::array<bool, kMaxPlayers> fire1_held{};
    // Each player's yes to a screen that waits for both (an online duel's rematch: each phone
    // taps for its own player, and the choice counts when both have).
    std::array<bool, kMaxPlayers> agree{};
    bool fire2_down = false;
    bool space_down = false;
    bool escape_down = false;
    std::vector<std::string> taps;  // UI buttons tapped this frame, by object path
};

class Input {
public:
    // Starts a frame with the new state; "Fire1" went down where it was not held last frame.
    void begin_frame(const InputState& next);

    bool button_down(VirtualButton b, int player = 0) const;
    bool button_held(VirtualButton b, int player = 0) const;
    bool key_down(Key k) const;
    Vec2 joystick(int player = 0) const;
    const InputState& state() const { return cur_; }
    const std::vector<std::string>& taps() const { return cur_.taps; }

private:
    InputState cur_;
    std::array<bool, kMaxPlayers> prev_fire1_{};
    std::array<bool, kMaxPlayers> fire1_down_{};
};

// The on-screen joystick control as scene data sees it: which player's stick it reads and
// whether each axis snaps to -1, 0 or 1. It reads the Input its scene is given.
class Joystick : public Component {
public:
    static constexpr const char* kTypeName = "Joystick";
    std::int32_t player = 0;
    bool snap_x = false;
    bool snap_y = false;
    float snap_threshold = 0.5f;

    float horizontal() const;
    float vertical() const;

    template <class V>
    void describe(V& v) {
        v.field("player", player);
        v.field("snap_x", snap_x);
        v.field("snap_y", snap_y);
        v.field("snap_threshold", snap_threshold);
    }
};

}  // namespace ragbrawl
