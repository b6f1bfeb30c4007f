// Registers the component classes of combat: weapons, hit feedback, slow motion.
#pragma once

class ComponentRegistry;

void register_combat(ComponentRegistry& registry);
