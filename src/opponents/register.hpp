// Registers the component classes of the opponents: bot pilots, bot waves and the small movers.
#pragma once

class ComponentRegistry;

void register_opponents(ComponentRegistry& registry);
