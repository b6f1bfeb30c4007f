// The Box2D side of the physics components: for the physics service's own files and for tools
// that measure Box2D itself (the benchmarks). Game code and the other services never include it.
#pragma once

#include <box2d/box2d.h>

#include "platform/core/math.hpp"
#include "platform/services/physics.hpp"

namespace ragbrawl {

inline b2Vec2 to_b2(Vec2 v) { return {v.x, v.y}; }
inline Vec2 from_b2(b2Vec2 v) { return {v.x, v.y}; }

// Each fixture carries its collider, each joint its hinge (null for Box2D objects of our own).
inline Collider2D* collider_of(b2Fixture* f) { return reinterpret_cast<Collider2D*>(f->GetUserData().pointer); }
inline HingeJoint2D* hinge_of(b2Joint* j) { return reinterpret_cast<HingeJoint2D*>(j->GetUserData().pointer); }

// What the components own in Box2D; null while not built.
struct Box2DAccess {
    static b2World& world(PhysicsWorld& w);
    // Box2D allocates from the world being worked on, and a body or fixture call does not say
    // which: calls that may allocate (a move or a refilter grows the broad-phase buffers, a new
    // fixture takes the world's blocks) come after this, or another scene's world would lend it.
    static void work_on(PhysicsWorld& w);
    static b2Body* body(const RigidBody2D& rb) { return rb.body_; }
    static b2Fixture* fixture(const Collider2D& c) { return c.fixture_; }
};

}  // namespace ragbrawl
