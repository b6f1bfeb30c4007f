// Registers the component classes of the camera: follow camera and midpoint target.
#pragma once

class ComponentRegistry;

void register_camera(ComponentRegistry& registry);
