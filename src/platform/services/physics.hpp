// 2D physics over Box2D: rigid bodies, colliders, hinge joints, contact and trigger callbacks.
// Game code never sees Box2D types. Callbacks are dispatched after each step, never inside it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/core/runtime.hpp"

class b2World;
class b2Body;
class b2Fixture;
class b2Joint;
class b2Contact;

namespace ragbrawl {

class Collider2D;
class RigidBody2D;

// What a contact hook receives: this side's collider, the other side, the contact points.
// Valid only during the call.
struct Contact2D {
    Collider2D* collider = nullptr;        // the collider on the receiving object
    Collider2D* other_collider = nullptr;
    GameObject* other = nullptr;           // the other collider's object
    int point_count = 0;
    std::array<Vec2, 2> points{};
    Vec2 normal;                           // from this side toward the other
};

class RigidBody2D : public Component {
public:
    static constexpr const char* kTypeName = "RigidBody2D";
    enum BodyType { Dynamic = 0, Kinematic = 1, Static = 2 };

    int body_type = Dynamic;
    float mass = 0;             // 0: from the colliders' densities
    float gravity_scale = 1;
    float linear_damping = 0;
    float angular_damping = 0.05f;
    bool fixed_rotation = false;
    bool bullet = false;        // continuous collision against dynamic bodies too
    bool auto_center_of_mass = true;
    Vec2 center_of_mass;        // local; used when auto_center_of_mass is false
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
    b2Body* body() const { return body_; }
    b2Body* ensure_body();
    void refresh_mass();
    void capture_previous_pose();
    // After a step: a body whose pose or velocity stopped being finite goes back to its last
    // finite pose at rest (logged once per body). True when it had to.
    bool restore_if_not_finite();
    void teleport(Vec2 pos, float angle);
    void on_create() override { ensure_body(); }
    void on_active_changed(bool active) override;
    void on_destroy() override;
    void forget_body() { body_ = nullptr; }

private:
    b2Body* body_ = nullptr;
    Vec2 prev_pos_;
    float prev_angle_ = 0;
    bool not_finite_logged_ = false;
};

class Collider2D : public Component {
public:
    static constexpr const char* kTypeName = "Collider2D";
    enum Shape { Box = 0, Circle = 1, Capsule = 2, Polygon = 3 };

    int shape = Box;
    Vec2 size{1, 1};          // box; capsule: width, length (along local y)
    float radius = 0.5f;      // circle
    Vec2 offset;              // local
    float angle = 0;          // degrees, box only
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
    b2Fixture* fixture() const { return fixture_; }
    bool validate(std::string& error) const override;
    void on_create() override { attach(); }
    void on_active_changed(bool active) override;
    void on_destroy() override;
    void forget_fixture() { fixture_ = nullptr; }
    void refilter();
    std::vector<SlotId>& ignored() { return ignored_; }
    const std::vector<SlotId>& ignored() const { return ignored_; }

private:
    void attach();
    b2Fixture* fixture_ = nullptr;
    RigidBody2D* body_ = nullptr;
    b2Body* own_static_body_ = nullptr;  // when no body is on this object or above
    std::vector<SlotId> ignored_;        // colliders whose contacts with this one are ignored
};

class HingeJoint2D : public Component {
public:
    static constexpr const char* kTypeName = "HingeJoint2D";

    Ref<RigidBody2D> connected_body;
    Vec2 anchor;                 // in this body's local frame
    Vec2 connected_anchor;       // in the connected body's local frame
    bool auto_configure_connected_anchor = true;
    bool use_limits = false;
    float lower_angle = 0;       // degrees, relative to the rest pose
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

// Hears how long each Box2D step took (the app's profiler). Timing costs two clock reads a step,
// so the world times a step only while `timing()` says so; by default nobody listens.
class PhysicsStepObserver {
public:
    virtual ~PhysicsStepObserver() = default;
    virtual bool timing() const { return false; }
    virtual void box2d_step_took(double seconds) { (void)seconds; }
};

// One Box2D world per scene with our contact filter and listener, attached to the scene as a
// service when the scene is made.
class PhysicsWorld final : public SceneService {
public:
    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    b2World& world() { return *world_; }
    Scene& scene() { return scene_; }
    bool locked() const;

    void set_gravity(Vec2 g);
    Vec2 gravity() const;
    void set_iterations(int velocity, int position) { vel_iters_ = velocity; pos_iters_ = position; }
    // Box2D's time-of-impact pass keeps fast bodies from passing through static colliders (and
    // bullets through dynamic ones). Its cost grows with bodies times contacts, so it runs only
    // while the world simulates at most `continuous_limit` bodies; static colliders that must
    // hold crowds need to be thicker than twice Box2D's cap of 2 m of travel per step.
    void set_continuous(bool on) { continuous_ = on; }
    void set_continuous_limit(std::size_t bodies) { continuous_limit_ = bodies; }
    static constexpr std::size_t kContinuousLimit = 1000;
    // Whether the last step ran the time-of-impact pass.
    bool continuous_active() const;
    void set_step_observer(PhysicsStepObserver* observer) { observer_ = observer; }

    // Layer matrix: whether objects on layers a and b meet (symmetric, 0..31).
    void set_layer_collision(int a, int b, bool collide);
    bool layers_collide(int a, int b) const;

    // Ignores (or restores) all contacts between two colliders. Harmless for a collider with
    // itself. Existing contacts between them are dropped at the next step.
    void ignore_collision(Collider2D& a, Collider2D& b, bool ignore = true);
    bool is_ignoring(const Collider2D& a, const Collider2D& b) const;

    // One fixed step: the Box2D step, transforms synced from bodies, contacts recorded.
    void step(float dt);
    // Contact and trigger hooks for the contacts of the last step.
    void dispatch_contacts();

    // Plumbing for the components
    void register_body(RigidBody2D& rb);
    void unregister_body(RigidBody2D& rb);
    bool filter(const Collider2D& a, const Collider2D& b) const;
    // Broadphase work so far, for benchmarks: new pairs Box2D offered to the contact filter
    // (overlaps of moved proxies that no contact, joint or shared body settled first) and the
    // ones it let through to become contacts.
    struct PairCounts {
        std::uint64_t offered = 0, accepted = 0;
    };
    const PairCounts& pair_counts() const { return pairs_; }
    bool tearing_down() const { return tearing_down_; }
    // Code moved an object: its bodies teleport to the new pose.
    void on_object_moved(GameObject& obj) override;
    // The scene unloads with everything in it: nothing is destroyed body by body any more.
    void on_unload() override { tearing_down_ = true; }
    std::size_t body_count() const { return bodies_.size(); }
    // Bodies the world moves: enabled and not static.
    std::size_t simulated_body_count() const;

    struct Impl;

private:
    Scene& scene_;
    std::unique_ptr<b2World> world_;
    std::unique_ptr<Impl> impl_;
    std::array<std::uint32_t, 32> layer_mask_{};
    std::vector<RigidBody2D*> bodies_;
    PhysicsStepObserver* observer_ = nullptr;
    int vel_iters_ = 8, pos_iters_ = 3;
    bool continuous_ = true;
    std::size_t continuous_limit_ = kContinuousLimit;
    PairCounts pairs_;
    bool tearing_down_ = false;
};

// The physics world of a scene.
inline PhysicsWorld& physics_of(const Scene& scene) { return scene.service<PhysicsWorld>(); }

}  // namespace ragbrawl
