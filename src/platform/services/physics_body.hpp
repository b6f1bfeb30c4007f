// A rigid body: the Box2D body of an object, which the object then follows after every step.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/core/runtime.hpp"

class b2Body;

namespace ragbrawl {

class RigidBody2D : public Component {
public:
    static constexpr const char* kTypeName = "RigidBody2D";
    enum BodyType { Dynamic = 0, Kinematic = 1, Static = 2 };

    int body_type = Dynamic;
    float mass = 0;  // 0: from the colliders' densities
    float gravity_scale = 1;
    float linear_damping = 0;
    float angular_damping = 0.05f;
    bool fixed_rotation = false;
    bool bullet = false;  // continuous collision against dynamic bodies too
    bool auto_center_of_mass = true;
    Vec2 center_of_mass;  // local; used when auto_center_of_mass is false
    Vec2 initial_velocity;

    template <class V>
    void describe(V& v) {
        static const std::vector<std::string_view> kTypes{"dynamic", "kinematic", "static"};
        v.choice("body_type", body_type, kTypes);
        v.field("mass", mass);
        v.field("gravity_scale", gravity_scale);
        v.field("linear_damping", linear_damping);
        v.field("angular_damping", angular_damping);
        v.field("fixed_rotation", fixed_rotation);
        v.field("bullet", bullet);
        v.field("auto_center_of_mass", auto_center_of_mass);
        v.field("center_of_mass", center_of_mass);
        v.field("initial_velocity", initial_velocity);
    }

    Vec2 velocity() const;
    void set_velocity(Vec2 v);
    float angular_velocity() const;  // radians per second
    void set_angular_velocity(float w);
    // A force acting over the next physics step only, at the centre of mass.
    void add_force(Vec2 f);
    void add_torque(float t);
    float get_mass() const;
    void set_mass(float m);
    Vec2 get_center_of_mass() const;  // local
    void set_center_of_mass(Vec2 local);
    Vec2 position() const;
    float angle() const;
    // Pose before the last physics step, for render interpolation.
    Vec2 previous_position() const { return prev_pos_; }
    float previous_angle() const { return prev_angle_; }

    // Runtime plumbing
    bool has_body() const { return body_ != nullptr; }
    // Builds the Box2D body unless it exists; false when it cannot be built now.
    bool ensure_body();
    // Enabled and not static: the world moves it.
    bool simulated() const;
    void refresh_mass();
    void capture_previous_pose();
    // After a step: a body whose pose or velocity stopped being finite goes back to its last
    // finite pose at rest (logged once per body). True when it had to.
    bool restore_if_not_finite();
    // The bodies' part of a world step, one call for all of them. Before: each keeps its pose
    // for interpolation; returns how many are simulated. After: the simulated ones are made
    // finite and their objects take their poses.
    static std::size_t begin_step(const std::vector<RigidBody2D*>& bodies);
    static void end_step(const std::vector<RigidBody2D*>& bodies);
    void teleport(Vec2 pos, float angle);
    void on_create() override { ensure_body(); }
    void on_active_changed(bool active) override;
    void on_destroy() override;
    void forget_body() { body_ = nullptr; }

private:
    friend struct Box2DAccess;
    b2Body* body_ = nullptr;
    Vec2 prev_pos_;
    float prev_angle_ = 0;
    bool not_finite_logged_ = false;
};

}  // namespace ragbrawl
