// What a scene shows in one frame: the draw list a backend paints. It brings together the
// renderers, the physics bodies' last two states and the UI layout, so it sits above them.
#pragma once

#include "platform/device/draw_list.hpp"

namespace ragbrawl {

class Scene;

// Advances what moves on its own between frames by `dt` (scaled): trails follow their objects
// as drawn (interpolated by `alpha`), particles fly. Once per shown frame, before collecting.
void advance_effects(Scene& scene, float alpha, float dt);

// Fills `out` with what the scene shows: world sprites interpolated between the last two physics
// states by `alpha`, trails and particles as they are now, and the UI laid out for a screen of
// `width` x `height` pixels. Changes nothing in the scene.
void collect_draw_list(Scene& scene, float alpha, const ScreenMetrics& screen, DrawList& out);
inline void collect_draw_list(Scene& scene, float alpha, int width, int height, DrawList& out) {
    collect_draw_list(scene, alpha, ScreenMetrics::plain(width, height), out);
}

}  // namespace ragbrawl
