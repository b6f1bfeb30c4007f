// Pictures of the house promotions on the advertising card, drawn from shapes.
#pragma once

#include "platform/device/draw_list.hpp"
#include "platform/sdl/sdl_mesh.hpp"

namespace ragbrawl {

// Adds the picture for `art` fitted into `rect`; nothing for CardArt::None.
void draw_card_art(Mesh& mesh, CardArt art, const ScreenRect& rect);
// The close button: a ring with a cross.
void draw_card_close(Mesh& mesh, const ScreenRect& rect);

}  // namespace ragbrawl
