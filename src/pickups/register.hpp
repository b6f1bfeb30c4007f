// Registers the component classes of pickups: coins and grabbable weapons.
#pragma once

class ComponentRegistry;

void register_pickups(ComponentRegistry& registry);
