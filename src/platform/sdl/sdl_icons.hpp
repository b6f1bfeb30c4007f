// Built-in UI icons drawn from shapes, so the game needs no icon image files.
#pragma once

#include <string_view>

#include "platform/device/draw_list.hpp"
#include "platform/sdl/sdl_mesh.hpp"

namespace ragbrawl {

// Adds icon `name` ("icon_sound_on", "icon_sound_off", "icon_shop", "icon_duel", "icon_star",
// "icon_link") fitted into `rect`, keeping its square proportions. Returns false for any
// other name.
bool draw_icon(Mesh& mesh, std::string_view name, const ScreenRect& rect, SDL_Color color);
bool is_icon(std::string_view name);

}  // namespace ragbrawl
