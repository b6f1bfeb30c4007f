// A hinge between two bodies: a Box2D revolute joint kept as a definition, so it can be switched
// off and on and moved to another body.
#pragma once

#include <string>

#include "platform/core/math.hpp"
#include "platform/core/runtime.hpp"
#include "platform/services/physics_body.hpp"

class b2Joint;

namespace ragbrawl {

class HingeJoint2D : public Component {
public:
    static constexpr const char* kTypeName = "HingeJoint2D";

    Ref<RigidBody2D> connected_body;
    Vec2 anchor;            // in this body's local frame
    Vec2 connected_anchor;  // in the connected body's local frame
    bool auto_configure_connected_anchor = true;
    bool use_limits = false;
    float lower_angle = 0;  // degrees, relative to the rest pose
    float upper_angle = 0;
    bool enabled = true;
    bool collide_connected = false;

    template <class V>
    void describe(V& v) {
        v.field("connected_body", connected_body);
        v.field("anchor", anchor);
        v.field("connected_anchor", connected_anchor);
        v.field("auto_configure_connected_anchor", auto_configure_connected_anchor);
        v.field("use_limits", use_limits);
        v.field("lower_angle", lower_angle);
        v.field("upper_angle", upper_angle);
        v.field("enabled", enabled);
        v.field("collide_connected", collide_connected);
    }

    void set_enabled(bool on);
    bool is_enabled() const { return enabled; }
    // Changing the connected body recreates the joint (when enabled).
    void set_connected_body(RigidBody2D* body);
    bool has_joint() const { return joint_ != nullptr; }
    float joint_angle() const;  // radians, relative to the rest pose

    // Runtime plumbing
    bool validate(std::string& error) const override;
    void on_create() override { rebuild(); }
    void on_active_changed(bool) override { rebuild(); }
    void on_destroy() override;
    void forget_joint() { joint_ = nullptr; }
    void rebuild();

private:
    void destroy_joint();
    b2Joint* joint_ = nullptr;
    float reference_angle_ = 0;
    bool configured_ = false;
};

}  // namespace ragbrawl
