// On-screen floating joystick for touch screens: appears where a free finger goes down and
// steers with that finger until it lifts. Pure logic over PointerEvents; draws nothing itself.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/core/math.hpp"
#include "platform/device/backend.hpp"
#include "platform/device/draw_list.hpp"

namespace ragbrawl {

struct JoystickSettings {
    float radius = 80;            // pixels of finger travel for full deflection
    bool follow = false;          // drag the base along when the finger goes past the radius
    bool snap = false;            // report each axis as -1, 0 or 1
    float snap_threshold = 0.5f;  // |axis| from which a snapped axis reads ±1
};

// The touch stick's radius on a w x h pixel screen: its ring spans 28 % of the short side, so at
// phone size it leaves the fighters in view and on a large screen a thumb's travel stays short.
float touch_stick_radius(int w, int h);

class FloatingJoystick {
public:
    // Throws std::invalid_argument for a radius that is not a positive finite number or a
    // snap threshold outside 0..1.
    explicit FloatingJoystick(const JoystickSettings& settings = {});

    // Feeds one pointer event. `claimed_by_ui` marks a press that landed on a UI control: that
    // finger never becomes the joystick's. Returns true when the event belongs to the joystick.
    bool feed(const PointerEvent& e, bool claimed_by_ui = false);

    // Lets go of the finger without an Up event (focus loss, scene change).
    void release();

    void set_settings(const JoystickSettings& settings);
    const JoystickSettings& settings() const { return settings_; }

    // While a finger holds the joystick ("Fire1" held).
    bool active() const { return finger_.has_value(); }
    std::optional<std::int64_t> finger() const { return finger_; }
    // Deflection in -1..1, y up (a finger above the base reads positive); 0 when inactive.
    float x() const { return value().x; }
    float y() const { return value().y; }
    Vec2 value() const;
    // Unsnapped deflection, length at most 1.
    Vec2 raw() const { return deflection_; }
    Vec2 base() const { return base_; }

    DrawJoystick draw() const;

private:
    void move_to(Vec2 finger_pos);

    JoystickSettings settings_;
    std::optional<std::int64_t> finger_;
    Vec2 base_;
    Vec2 deflection_;  // y up
};

}  // namespace ragbrawl
