// 2D physics over Box2D: rigid bodies, colliders, hinge joints, contact and trigger callbacks.
// Game code never sees Box2D types (they stay in the physics files' .cpp and physics_box2d.hpp).
// Callbacks are dispatched after each step, never inside it.
#pragma once

#include "platform/services/physics_body.hpp"
#include "platform/services/physics_collider.hpp"
#include "platform/services/physics_joint.hpp"
#include "platform/services/physics_world.hpp"
