// Registers the component classes of menus and HUD.
#pragma once

class ComponentRegistry;

void register_ui(ComponentRegistry& registry);
