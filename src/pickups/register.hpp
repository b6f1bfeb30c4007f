// Registers the component classes of pickups: coins and grabbable weapons.
#pragma once

namespace ragbrawl {

class ComponentRegistry;

void register_pickups(ComponentRegistry& registry);

}  // namespace ragbrawl
