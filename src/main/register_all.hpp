// Every component class the scene data can name, platform and game alike.
#pragma once

class ComponentRegistry;

void register_platform_components(ComponentRegistry& registry);
void register_fighters(ComponentRegistry& registry);
void register_combat(ComponentRegistry& registry);
void register_opponents(ComponentRegistry& registry);
void register_pickups(ComponentRegistry& registry);
void register_run(ComponentRegistry& registry);
void register_camera(ComponentRegistry& registry);
void register_ui(ComponentRegistry& registry);

inline void register_all_components(ComponentRegistry& registry) {
    register_platform_components(registry);
    register_fighters(registry);
    register_combat(registry);
    register_opponents(registry);
    register_pickups(registry);
    register_run(registry);
    register_camera(registry);
    register_ui(registry);
}
