/*
 * Keeps a Box2D revolute joint in line with the component's settings. rebuild is the centre:
 * creation, activation, enabling and a new connected body all lead to it, and it creates the
 * joint, removes it or leaves it alone. The rest angle outlives the joint, so a hinge can be
 * switched off and on without losing its zero.
 */
#include "platform/services/physics_joint.hpp"

#include <algorithm>
#include <cmath>

#include "platform/services/physics_box2d.hpp"

namespace ragbrawl {

bool HingeJoint2D::validate(std::string& error) const {
    if (!mathx::finite(anchor) || !mathx::finite(connected_anchor)) {
        error = "field \"anchor\": must be finite";
        return false;
    }
    if (!std::isfinite(lower_angle) || !std::isfinite(upper_angle) || lower_angle > upper_angle) {
        error = "field \"lower_angle\": limits must be finite with lower_angle <= upper_angle";
        return false;
    }
    return true;
}

void HingeJoint2D::destroy_joint() {
    if (joint_ && !physics_of(scene()).tearing_down()) Box2DAccess::world(physics_of(scene())).DestroyJoint(joint_);
    joint_ = nullptr;
}

void HingeJoint2D::rebuild() {
    PhysicsWorld& pw = physics_of(scene());
    if (pw.tearing_down() || pw.locked()) return;
    RigidBody2D* other = connected_body.get();
    RigidBody2D* own = object().get<RigidBody2D>();
    const bool want = enabled && object().active() && own && other && other->object().active();
    if (!want) {
        destroy_joint();
        return;
    }
    // An existing joint is kept as it is: changed anchors or limits only count once destroy_joint
    // has run, which is why set_connected_body calls it first.
    if (joint_) return;
    // Both bodies are built even when one of them cannot be.
    const bool built_own = own->ensure_body();
    const bool built_other = other->ensure_body();
    b2Body* a = Box2DAccess::body(*own);
    b2Body* b = Box2DAccess::body(*other);
    if (!built_own || !built_other || a == b) return;
    if (auto_configure_connected_anchor || !configured_) {
        if (auto_configure_connected_anchor)
            connected_anchor = from_b2(b->GetLocalPoint(a->GetWorldPoint(to_b2(anchor))));
        // With automatic anchors, each build takes the current pose as rest; otherwise only the
        // first does. Built at angles 0.2 and 0.5, the reference is 0.3; rebuilt at 0.2 and 0.9
        // without automatic anchors, it stays 0.3 and the joint angle reads 0.4.
        reference_angle_ = b->GetAngle() - a->GetAngle();
        configured_ = true;
    }
    b2RevoluteJointDef def;
    def.bodyA = a;
    def.bodyB = b;
    def.localAnchorA = to_b2(anchor);
    def.localAnchorB = to_b2(connected_anchor);
    def.referenceAngle = reference_angle_;
    def.enableLimit = use_limits;
    // Box2D needs lower <= upper, and the fields can change after validate: 10 and -30 become -30
    // to 10.
    def.lowerAngle = mathx::deg_to_rad(std::min(lower_angle, upper_angle));
    def.upperAngle = mathx::deg_to_rad(std::max(lower_angle, upper_angle));
    def.collideConnected = collide_connected;
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(this);
    joint_ = Box2DAccess::world(pw).CreateJoint(&def);
}

void HingeJoint2D::set_enabled(bool on) {
    enabled = on;
    rebuild();
}

void HingeJoint2D::set_connected_body(RigidBody2D* body) {
    destroy_joint();
    connected_body = Ref<RigidBody2D>(body);
    rebuild();
}

float HingeJoint2D::joint_angle() const {
    // The cast holds because rebuild creates nothing but revolute joints.
    return joint_ ? static_cast<b2RevoluteJoint*>(joint_)->GetJointAngle() : 0.0f;
}

void HingeJoint2D::on_destroy() { destroy_joint(); }

}  // namespace ragbrawl
