/*
 * Builds and drives the Box2D body behind a component. ensure_body turns the fields into a body
 * once; after that Box2D holds the live pose and velocity, and the getters fall back to the
 * fields, the object or zero while there is no body. Around a world step, begin_step saves each
 * finite pose and end_step copies the results to the objects. The saved pose serves both
 * interpolation and recovery, so the places that write it first check that it is finite. Box2D
 * cannot be restructured in mid-step, so building and teleporting are refused while the world is
 * locked.
 */
#include "platform/services/physics_body.hpp"

#include <algorithm>
#include <cmath>

#include "platform/services/physics_box2d.hpp"

namespace ragbrawl {

using mathx::finite;

bool RigidBody2D::ensure_body() {
    if (body_) return true;
    PhysicsWorld& pw = physics_of(scene());
    if (pw.locked() || pw.tearing_down()) return false;
    GameObject& o = object();
    const Vec3 p = o.position();
    const float a = o.rotation();
    if (!finite(p.xy()) || !std::isfinite(a)) {
        log("physics: body on \"" + o.path() + "\" has a non-finite position; not simulated");
        return false;
    }
    b2BodyDef def;
    def.type = body_type == Static ? b2_staticBody : body_type == Kinematic ? b2_kinematicBody : b2_dynamicBody;
    def.position = {p.x, p.y};
    def.angle = a;
    // Negative and NaN damping both become 0: std::max returns its first argument when the
    // comparison is false, so 0.0f has to come first.
    def.linearDamping = std::max(0.0f, linear_damping);
    def.angularDamping = std::max(0.0f, angular_damping);
    def.gravityScale = std::isfinite(gravity_scale) ? gravity_scale : 1.0f;
    def.fixedRotation = fixed_rotation;
    def.bullet = bullet;
    def.enabled = o.active();
    if (finite(initial_velocity)) def.linearVelocity = to_b2(initial_velocity);
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(this);
    body_ = Box2DAccess::world(pw).CreateBody(&def);
    pw.register_body(*this);
    // Both poses start equal, so there is no motion to interpolate before the first step, and
    // there is already a finite pose to go back to.
    prev_pos_ = {p.x, p.y};
    prev_angle_ = a;
    refresh_mass();
    return true;
}

bool RigidBody2D::simulated() const { return body_ && body_->IsEnabled() && body_->GetType() != b2_staticBody; }

// Starts again from the fixtures' densities, then applies the component's overrides. Box2D drops a
// custom mass whenever it recomputes mass data, so this has to follow such a change of fixtures. A
// body with neither a set mass nor any fixture mass gets mass 1 and inertia 0.1.
void RigidBody2D::refresh_mass() {
    if (!body_ || body_->GetType() != b2_dynamicBody) return;
    body_->ResetMassData();
    b2MassData md;
    body_->GetMassData(&md);
    // Box2D gives inertia about the body's origin. Taking off mass times squared distance leaves
    // it about the centre of mass, where it can be scaled.
    const float i_center = md.I - md.mass * b2Dot(md.center, md.center);
    float new_mass = md.mass;
    float new_i_center = i_center;
    if (mass > 0 && std::isfinite(mass)) {
        new_mass = mass;
        // Inertia scales with mass for the same shape: fixtures of mass 2 and central inertia 0.5
        // under a set mass of 6 give 0.5 * 3 = 1.5.
        new_i_center = md.mass > 0 ? i_center * (mass / md.mass) : mass * 0.1f;
    } else if (md.mass <= 0) {
        new_mass = 1;
        new_i_center = 0.1f;
    }
    if (!auto_center_of_mass && finite(center_of_mass)) md.center = to_b2(center_of_mass);
    md.mass = new_mass;
    // Back to inertia about the origin, using the centre chosen above: mass 6, inertia 1.5 and
    // centre (1, 0) give 1.5 + 6 = 7.5. The floor keeps the central part above zero, as
    // SetMassData requires of a body free to rotate.
    md.I = std::max(new_i_center, 1e-4f) + new_mass * b2Dot(md.center, md.center);
    body_->SetMassData(&md);
}

void RigidBody2D::capture_previous_pose() {
    if (!body_) return;
    const Vec2 pos = from_b2(body_->GetPosition());
    const float ang = body_->GetAngle();
    // Kept finite: it is also where a body that blew up is put back.
    if (!finite(pos) || !std::isfinite(ang)) return;
    prev_pos_ = pos;
    prev_angle_ = ang;
}

bool RigidBody2D::restore_if_not_finite() {
    if (!body_) return false;
    const Vec2 pos = from_b2(body_->GetPosition());
    const Vec2 vel = from_b2(body_->GetLinearVelocity());
    if (finite(pos) && finite(vel) && std::isfinite(body_->GetAngle()) && std::isfinite(body_->GetAngularVelocity()))
        return false;
    Box2DAccess::work_on(physics_of(scene()));
    body_->SetTransform(to_b2(prev_pos_), prev_angle_);
    body_->SetLinearVelocity({0, 0});
    body_->SetAngularVelocity(0);
    if (!not_finite_logged_) {
        not_finite_logged_ = true;
        log("physics: body on \"" + object().path() +
            "\" got a non-finite position or speed; put back where it last was, at rest");
    }
    return true;
}

std::size_t RigidBody2D::begin_step(const std::vector<RigidBody2D*>& bodies) {
    std::size_t simulated = 0;
    for (RigidBody2D* rb : bodies) {
        rb->capture_previous_pose();
        if (rb->simulated()) ++simulated;
    }
    return simulated;
}

void RigidBody2D::end_step(const std::vector<RigidBody2D*>& bodies) {
    for (RigidBody2D* rb : bodies) {
        if (!rb->simulated()) continue;
        // Repair comes first, so the object is not handed a non-finite pose.
        rb->restore_if_not_finite();
        rb->object().sync_from_body(from_b2(rb->body_->GetPosition()), rb->body_->GetAngle());
    }
}

void RigidBody2D::teleport(Vec2 pos, float ang) {
    if (!body_ || !finite(pos) || !std::isfinite(ang) || physics_of(scene()).locked()) return;
    Box2DAccess::work_on(physics_of(scene()));
    body_->SetTransform(to_b2(pos), ang);
    body_->SetAwake(true);
    // The saved pose jumps too; otherwise interpolation would sweep the body from its old place to
    // the new one.
    prev_pos_ = pos;
    prev_angle_ = ang;
}

void RigidBody2D::on_active_changed(bool active) {
    if (!body_ || physics_of(scene()).locked()) return;
    Box2DAccess::work_on(physics_of(scene()));
    body_->SetEnabled(active);
}

void RigidBody2D::on_destroy() {
    PhysicsWorld& pw = physics_of(scene());
    // Box2D destroys a body's fixtures and joints along with it. During teardown only the pointer
    // is dropped.
    if (body_ && !pw.tearing_down()) Box2DAccess::world(pw).DestroyBody(body_);
    body_ = nullptr;
    pw.unregister_body(*this);
}

Vec2 RigidBody2D::velocity() const { return body_ ? from_b2(body_->GetLinearVelocity()) : Vec2{}; }
void RigidBody2D::set_velocity(Vec2 v) {
    if (body_ && finite(v)) {
        body_->SetLinearVelocity(to_b2(v));
        if (v.x != 0 || v.y != 0) body_->SetAwake(true);
    }
}
float RigidBody2D::angular_velocity() const { return body_ ? body_->GetAngularVelocity() : 0.0f; }
void RigidBody2D::set_angular_velocity(float w) {
    if (body_ && std::isfinite(w)) body_->SetAngularVelocity(w);
}
void RigidBody2D::add_force(Vec2 f) {
    if (body_ && finite(f)) body_->ApplyForceToCenter(to_b2(f), true);
}
void RigidBody2D::add_torque(float t) {
    if (body_ && std::isfinite(t)) body_->ApplyTorque(t, true);
}
float RigidBody2D::get_mass() const { return body_ ? body_->GetMass() : mass; }
void RigidBody2D::set_mass(float m) {
    // Zero is refused as well, so this call cannot switch a body back to the mass from its
    // densities.
    if (!std::isfinite(m) || m <= 0) return;
    mass = m;
    refresh_mass();
}
Vec2 RigidBody2D::get_center_of_mass() const { return body_ ? from_b2(body_->GetLocalCenter()) : center_of_mass; }
void RigidBody2D::set_center_of_mass(Vec2 local) {
    if (!finite(local)) return;
    // Without this, refresh_mass would ignore the new centre.
    auto_center_of_mass = false;
    center_of_mass = local;
    refresh_mass();
}
Vec2 RigidBody2D::position() const { return body_ ? from_b2(body_->GetPosition()) : object().position().xy(); }
float RigidBody2D::angle() const { return body_ ? body_->GetAngle() : object().rotation(); }

}  // namespace ragbrawl
