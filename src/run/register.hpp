// Registers the component classes of the run: score and progress, scene flow, advertising hooks.
#pragma once

namespace ragbrawl {

class ComponentRegistry;

void register_run(ComponentRegistry& registry);

}  // namespace ragbrawl
