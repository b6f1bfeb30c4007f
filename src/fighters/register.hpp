// Registers the component classes of the fighters: vitals, pilots, rig set-up and ground sensors.
#pragma once

namespace ragbrawl {

class ComponentRegistry;

void register_fighters(ComponentRegistry& registry);

}  // namespace ragbrawl
