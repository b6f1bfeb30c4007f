// Registers the component classes of the camera: follow camera and midpoint target.
#pragma once

namespace ragbrawl {

class ComponentRegistry;

void register_camera(ComponentRegistry& registry);

}  // namespace ragbrawl
