// A collider: one shape of a body (box, circle, capsule or polygon; solid or trigger), and what
// the contact hooks receive about a contact.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/core/runtime.hpp"

class b2Body;
class b2Fixture;

namespace ragbrawl {

class Collider2D;
class PhysicsWorld;
class RigidBody2D;

// What a contact hook receives: this side's collider, the other side, the contact points.
// Valid only during the call.
struct Contact2D {
    Collider2D* collider = nullptr;  // the collider on the receiving object
    Collider2D* other_collider = nullptr;
    GameObject* other = nullptr;  // the other collider's object
    int point_count = 0;
    std::array<Vec2, 2> points{};
    Vec2 normal;  // from this side toward the other
};

class Collider2D : public Component {
public:
    static constexpr const char* kTypeName = "Collider2D";
    enum Shape { Box = 0, Circle = 1, Capsule = 2, Polygon = 3 };

    int shape = Box;
    Vec2 size{1, 1};                 // box; capsule: width, length (along local y)
    float radius = 0.5f;             // circle
    Vec2 offset;                     // local
    float angle = 0;                 // degrees, box only
    std::vector<float> points_flat;  // polygon: x0, y0, x1, y1, ... (3..8 points)
    bool is_trigger = false;
    bool enabled = true;
    float density = 1;
    float friction = 0.4f;
    float restitution = 0;

    template <class V>
    void describe(V& v) {
        static const std::vector<std::string_view> kShapes{"box", "circle", "capsule", "polygon"};
        v.choice("shape", shape, kShapes);
        v.field("size", size);
        v.field("radius", radius);
        v.field("offset", offset);
        v.field("angle", angle);
        v.field("points", points_flat);
        v.field("is_trigger", is_trigger);
        v.field("enabled", enabled);
        v.field("density", density);
        v.field("friction", friction);
        v.field("restitution", restitution);
    }

    void set_enabled(bool on);
    // A dormant collider keeps its settings but has no fixture in the world: it meets nothing
    // and costs the broadphase nothing, unlike a disabled one, which the contact filter refuses
    // each time an overlap turns up. Waking builds the fixture again, so overlaps begin anew.
    // No effect during the world's step.
    void set_dormant(bool on);
    bool dormant() const { return dormant_; }
    // Colliders that share a negative group never meet (0: no group). A figure's parts share
    // one; the contact filter checks it first. Set at run time, not in scene data.
    void set_group(std::int16_t group);
    std::int16_t group() const { return group_; }
    bool is_enabled() const { return enabled; }
    // Enabled and on an active object: takes part in contacts.
    bool effective() const;
    RigidBody2D* attached_body() const { return body_; }
    // The shape's world-space bounding box now; empty when the collider was not built.
    struct Bounds {
        Vec2 min, max;
    };
    std::optional<Bounds> world_bounds() const;

    // Runtime plumbing
    bool has_fixture() const { return fixture_ != nullptr; }
    bool validate(std::string& error) const override;
    void on_create() override { attach(); }
    void on_active_changed(bool active) override;
    void on_destroy() override;
    void forget_fixture() { fixture_ = nullptr; }
    void refilter();
    std::vector<SlotId>& ignored() { return ignored_; }
    const std::vector<SlotId>& ignored() const { return ignored_; }

private:
    friend struct Box2DAccess;
    void attach();
    // Takes the fixture (and a static body of the collider's own) out of the world.
    void detach();
    // The body the fixture goes on: the nearest body at or above the object, else a static body
    // of the collider's own; null when neither can be built.
    b2Body* find_or_make_body(PhysicsWorld& pw);
    b2Fixture* fixture_ = nullptr;
    RigidBody2D* body_ = nullptr;
    b2Body* own_static_body_ = nullptr;  // when no body is on this object or above
    std::vector<SlotId> ignored_;        // colliders whose contacts with this one are ignored
    bool dormant_ = false;
    std::int16_t group_ = 0;
};

}  // namespace ragbrawl
