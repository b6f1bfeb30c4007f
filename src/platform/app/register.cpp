/*
 * Adds the platform's component classes to a registry by type, so that the scene loader can find
 * them by name; a scene that names an unregistered class fails to load.
 */
#include "platform/app/register.hpp"

#include "platform/services/audio.hpp"
#include "platform/services/input.hpp"
#include "platform/services/physics.hpp"
#include "platform/services/rendering.hpp"
#include "platform/services/ui.hpp"

namespace ragbrawl {

void register_platform_components(ComponentRegistry& r) {
    r.add<RigidBody2D>();
    r.add<Collider2D>();
    r.add<HingeJoint2D>();
    r.add<SpriteRenderer>();
    r.add<TrailRenderer>();
    r.add<ParticleSystem>();
    r.add<Camera>();
    r.add<AudioSource>();
    r.add<Joystick>();
    r.add<UIRect>();
    r.add<Text>();
    r.add<Image>();
    r.add<Button>();
}

}  // namespace ragbrawl
