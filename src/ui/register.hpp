// Registers the component classes of menus and HUD.
#pragma once

namespace ragbrawl {

class ComponentRegistry;

void register_ui(ComponentRegistry& registry);

}  // namespace ragbrawl
