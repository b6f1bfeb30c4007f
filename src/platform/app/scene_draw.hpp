// What a scene shows in one frame: the draw list a backend paints. It brings together the
// renderers, the physics bodies' last two states and the UI layout, so it sits above them.
#pragma once

#include "platform/device/draw_list.hpp"

namespace ragbrawl {

class Scene;

// Fills `out` with what the scene shows: world sprites interpolated between the last two physics
// states by `alpha`, trails and particles advanced by `dt` (scaled), and the UI laid out for a
// screen of `width` x `height` pixels.
void collect_draw_list(Scene& scene, float alpha, float dt, int width, int height, DrawList& out);

}  // namespace ragbrawl
