// The physics world of a scene: one Box2D world (behind `Impl`) with our contact filter, stepped
// at the fixed step, attached to the scene as a service when the scene is made.
#pragma once

#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/core/runtime.hpp"

class b2Fixture;

namespace ragbrawl {

class Collider2D;
class RigidBody2D;

// Hears how long each Box2D step took (the app's profiler). Timing costs two clock reads a step,
// so the world times a step only while `timing()` says so; by default nobody listens.
class PhysicsStepObserver {
public:
    virtual ~PhysicsStepObserver() = default;
    virtual bool timing() const { return false; }
    virtual void box2d_step_took(double seconds) { (void)seconds; }
};

class PhysicsWorld final : public SceneService {
public:
    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    Scene& scene() { return scene_; }
    bool locked() const;
    // Box2D's allocations go to this world's memory from here on: a body moved or changed
    // through its own handle allocates without naming its world. With two worlds in one process
    // (both sides of a duel), the app calls this before it runs a frame of this one.
    void make_current();

    void set_gravity(Vec2 g);
    Vec2 gravity() const;
    void set_iterations(int velocity, int position) {
        vel_iters_ = velocity;
        pos_iters_ = position;
    }
    // Box2D's time-of-impact pass keeps fast bodies from passing through static colliders (and
    // bullets through dynamic ones). Its cost grows with bodies times contacts, so it runs only
    // while the world simulates at most `continuous_limit` bodies; static colliders that must
    // hold crowds need to be thicker than twice Box2D's cap of 2 m of travel per step.
    // Switched off (scene data: "continuous": false), the pass runs only in the steps where a
    // body would otherwise sink deep into a static collider: one that moves `kSinkPerStep` (or
    // half its size, if smaller) or more and whose path this step meets a static collider it
    // may touch, judged from the velocity before the step times `kSpeedUpPerStep` (a joint or
    // a blow can speed a part up within the step). That suits static colliders 2 m thick or
    // more: through thinner ledges a part whipped faster still passes.
    void set_continuous(bool on) { continuous_ = on; }
    bool continuous() const { return continuous_; }
    static constexpr float kSinkPerStep = 0.25f;
    static constexpr float kSpeedUpPerStep = 2.0f;
    // Steps so far that ran the pass (benchmarks).
    std::uint64_t continuous_steps() const { return continuous_steps_; }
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
    // A collision group of its own for `Collider2D::set_group` (-1, -2, ...); 0 (no group) once
    // all 32767 are given out in this scene.
    std::int16_t new_group() { return next_group_ > INT16_MIN ? --next_group_ : 0; }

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
    // Contacts Box2D keeps now (touching or only with overlapping fat boxes).
    std::size_t contact_count() const;
    bool tearing_down() const { return tearing_down_; }
    // Code moved an object: its bodies teleport to the new pose.
    void on_object_moved(GameObject& obj) override;
    // The scene unloads with everything in it: nothing is destroyed body by body any more.
    void on_unload() override { tearing_down_ = true; }
    // Snapshots: Box2D's memory is the world's own pool, copied whole and put back in place, so the
    // bodies, contacts and their warm-start impulses come back exactly; Box2D's pointers to
    // components follow the ones the restore moved.
    void save_state(std::unique_ptr<ServiceState>& into) override;
    void restore_state(const ServiceState& from, const ComponentMoves& moves) override;
    std::size_t body_count() const { return bodies_.size(); }
    // Bodies the world moves: enabled and not static.
    std::size_t simulated_body_count() const;

    struct Impl;

private:
    bool fast_body_nears_static(float dt);
    friend struct Box2DAccess;
    Scene& scene_;
    std::unique_ptr<Impl> impl_;
    std::array<std::uint32_t, 32> layer_mask_{};
    std::vector<RigidBody2D*> bodies_;
    PhysicsStepObserver* observer_ = nullptr;
    int vel_iters_ = 8, pos_iters_ = 3;
    bool continuous_ = true;
    std::size_t continuous_limit_ = kContinuousLimit;
    PairCounts pairs_;
    bool tearing_down_ = false;
    std::int16_t next_group_ = 0;
    std::uint64_t continuous_steps_ = 0;
    std::vector<b2Fixture*> statics_;  // scratch for fast_body_nears_static
};

// The physics world of a scene.
inline PhysicsWorld& physics_of(const Scene& scene) { return scene.service<PhysicsWorld>(); }

}  // namespace ragbrawl
