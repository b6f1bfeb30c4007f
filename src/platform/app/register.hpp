// Registers the platform's own component classes (physics, rendering, audio, input, UI), which
// scene data names like any other.
#pragma once

namespace ragbrawl {

class ComponentRegistry;

void register_platform_components(ComponentRegistry& registry);

}  // namespace ragbrawl
