// How window coordinates map to the pixels the game draws in (high-DPI windows differ).
#pragma once

namespace ragbrawl {

struct PointerSpace {
    float pixels_per_point_x = 1, pixels_per_point_y = 1;  // mouse: window points -> pixels
    float pixel_width = 0, pixel_height = 0;               // touch: normalised 0..1 -> pixels
};

}  // namespace ragbrawl
