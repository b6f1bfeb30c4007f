#include "game/register_all.hpp"
#include "platform/audio.hpp"
#include "platform/input.hpp"
#include "platform/physics.hpp"
#include "platform/rendering.hpp"
#include "platform/ui.hpp"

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
