// How a draw list's world maps onto a target of pixels: shared by the painter and the backdrop
// cache it keeps.
#pragma once

#include "platform/device/draw_list.hpp"

namespace ragbrawl {

// Maps world units to target pixels: the target shows world y from
// view_center.y - view_half_height to view_center.y + view_half_height, x at the same scale,
// y up in the world and down on screen.
struct WorldView {
    Vec2 center;
    float px_per_unit = 1;
    Vec2 screen_center;

    static WorldView of(const DrawList& list, int width, int height) {
        WorldView v;
        v.center = list.view_center;
        v.px_per_unit = height / (2.0f * list.view_half_height);
        v.screen_center = {width * 0.5f, height * 0.5f};
        return v;
    }
    Vec2 to_screen(Vec2 world) const {
        return {screen_center.x + (world.x - center.x) * px_per_unit,
                screen_center.y - (world.y - center.y) * px_per_unit};
    }
    // A world-space offset rotated by `angle` (counter-clockwise), in pixels.
    Vec2 rotate_to_screen(Vec2 local, float cos_a, float sin_a) const {
        return {(local.x * cos_a - local.y * sin_a) * px_per_unit, -(local.x * sin_a + local.y * cos_a) * px_per_unit};
    }
};

}  // namespace ragbrawl
