// Registers the component classes of the opponents: bot pilots, bot waves and the small movers.
#pragma once

namespace ragbrawl {

class ComponentRegistry;

void register_opponents(ComponentRegistry& registry);

}  // namespace ragbrawl
