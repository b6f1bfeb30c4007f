// Registers the component classes of combat: weapons, hit feedback, slow motion.
#pragma once

namespace ragbrawl {

class ComponentRegistry;

void register_combat(ComponentRegistry& registry);

}  // namespace ragbrawl
