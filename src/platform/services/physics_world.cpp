#include "platform/services/physics_world.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <new>
#include <stdexcept>
#include <type_traits>

#include "platform/core/snapshot.hpp"
#include "platform/services/physics_box2d.hpp"
#include "platform/services/physics_contacts.hpp"
#include "platform/services/physics_pool.hpp"

namespace ragbrawl {

// The Box2D world with our contact filter and destruction listener. The pool is declared first,
// then the recorder, so that both outlive the world, which lives in the pool and reports to the
// recorder until it is gone.
namespace {
// Box2D's stack allocator serves a step's islands and solver and is empty between steps, so it
// stays out of a snapshot: its 100 KB, and the pointer to its spill (cmake/box2d-stack-spill.patch),
// which a restore must not take back to a buffer since freed. It is the world's second member:
// for standard-layout classes members lie in order, each at the next offset its alignment allows.
static_assert(std::is_standard_layout_v<b2World> && std::is_standard_layout_v<b2StackAllocator>);
const void* stack_data(const b2World* world) {
    constexpr std::size_t align = alignof(b2StackAllocator);
    constexpr std::size_t at = (sizeof(b2BlockAllocator) + align - 1) / align * align;
    static_assert(at + sizeof(b2StackAllocator) <= sizeof(b2World));
    return reinterpret_cast<const char*>(world) + at;
}
}  // namespace

struct PhysicsWorld::Impl final : b2ContactFilter, b2DestructionListener {
    explicit Impl(PhysicsWorld& w) : owner(w), pooled(Box2DPool::enter()) {
        const b2Vec2 gravity(0.0f, -9.81f);
        if (pooled) {
            Box2DPool::make_current(&pool);
            world = new (pool.allocate(sizeof(b2World))) b2World(gravity);
            pool.set_scratch(0, stack_data(world), sizeof(b2StackAllocator));
        } else {
            world = new b2World(gravity);
        }
        world->SetContactListener(&contacts);
        world->SetContactFilter(this);
        world->SetDestructionListener(this);
    }
    ~Impl() override {
        if (pooled) {
            world->~b2World();
            Box2DPool::release(world);
            Box2DPool::leave();
        } else {
            delete world;
        }
    }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // The world being worked on takes Box2D's allocations.
    b2World& use() {
        if (pooled) Box2DPool::make_current(&pool);
        return *world;
    }

    PhysicsWorld& owner;
    const bool pooled;
    Box2DPool pool;
    ContactRecorder contacts;
    b2World* world = nullptr;

    bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
        const Collider2D* a = collider_of(fa);
        const Collider2D* b = collider_of(fb);
        if (!a || !b) return true;
        ++owner.pairs_.offered;
        const bool meet = owner.filter(*a, *b);
        owner.pairs_.accepted += meet;
        return meet;
    }
    // Box2D destroys a body's joints and fixtures with it: their components forget them.
    void SayGoodbye(b2Joint* j) override {
        if (HingeJoint2D* h = hinge_of(j)) h->forget_joint();
    }
    void SayGoodbye(b2Fixture* f) override {
        if (Collider2D* c = collider_of(f)) c->forget_fixture();
    }
};

b2World& Box2DAccess::world(PhysicsWorld& w) { return w.impl_->use(); }
void Box2DAccess::work_on(PhysicsWorld& w) { w.impl_->use(); }

void PhysicsWorld::make_current() { impl_->use(); }

PhysicsWorld::PhysicsWorld(Scene& scene) : scene_(scene), impl_(std::make_unique<Impl>(*this)) {
    layer_mask_.fill(0xFFFFFFFFu);
    bodies_.reserve(256);
    statics_.reserve(16);
}

PhysicsWorld::~PhysicsWorld() {
    tearing_down_ = true;
    impl_.reset();
}

bool PhysicsWorld::locked() const { return impl_->world->IsLocked(); }

void PhysicsWorld::set_gravity(Vec2 g) {
    if (mathx::finite(g)) impl_->world->SetGravity(to_b2(g));
}
Vec2 PhysicsWorld::gravity() const { return from_b2(impl_->world->GetGravity()); }
bool PhysicsWorld::continuous_active() const { return impl_->world->GetContinuousPhysics(); }
std::size_t PhysicsWorld::contact_count() const { return static_cast<std::size_t>(impl_->world->GetContactCount()); }

void PhysicsWorld::set_layer_collision(int a, int b, bool collide) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return;
    const std::uint32_t ba = 1u << b, bb = 1u << a;
    if (collide) {
        layer_mask_[static_cast<std::size_t>(a)] |= ba;
        layer_mask_[static_cast<std::size_t>(b)] |= bb;
    } else {
        layer_mask_[static_cast<std::size_t>(a)] &= ~ba;
        layer_mask_[static_cast<std::size_t>(b)] &= ~bb;
    }
}

bool PhysicsWorld::layers_collide(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return true;
    return (layer_mask_[static_cast<std::size_t>(a)] >> b) & 1u;
}

void PhysicsWorld::ignore_collision(Collider2D& a, Collider2D& b, bool ignore) {
    if (&a == &b) return;
    auto& la = a.ignored();
    auto& lb = b.ignored();
    if (ignore) {
        if (std::find(la.begin(), la.end(), b.id()) == la.end()) la.push_back(b.id());
        if (std::find(lb.begin(), lb.end(), a.id()) == lb.end()) lb.push_back(a.id());
    } else {
        std::erase(la, b.id());
        std::erase(lb, a.id());
    }
    a.refilter();
    b.refilter();
}

bool PhysicsWorld::is_ignoring(const Collider2D& a, const Collider2D& b) const {
    const auto& la = a.ignored();
    return std::find(la.begin(), la.end(), b.id()) != la.end();
}

bool PhysicsWorld::filter(const Collider2D& a, const Collider2D& b) const {
    // Box2D asks again for every overlap each time a moving proxy is re-inserted, and most
    // answers are no (a figure's own parts, grab triggers against bodies), so this stays lean.
    // A figure's own parts, most of what is asked: one compare answers them.
    if (a.group() < 0 && a.group() == b.group()) return false;
    if (!a.enabled || !b.enabled) return false;
    const GameObject& oa = a.object();
    const GameObject& ob = b.object();
    if (!oa.active() || !ob.active() || !layers_collide(oa.layer(), ob.layer())) return false;
    // The lists are symmetric; the shorter one answers.
    return a.ignored().size() <= b.ignored().size() ? !is_ignoring(a, b) : !is_ignoring(b, a);
}

void PhysicsWorld::register_body(RigidBody2D& rb) { bodies_.push_back(&rb); }
void PhysicsWorld::unregister_body(RigidBody2D& rb) {
    if (!tearing_down_) std::erase(bodies_, &rb);
}

std::size_t PhysicsWorld::simulated_body_count() const {
    return static_cast<std::size_t>(
        std::count_if(bodies_.begin(), bodies_.end(), [](const RigidBody2D* rb) { return rb->simulated(); }));
}

bool PhysicsWorld::fast_body_nears_static(float dt) {
    b2World& world = *impl_->world;  // step() made this world current
    // The solid static fixtures: a handful (the floor, walls), gathered afresh each step.
    statics_.clear();
    for (b2Body* b = world.GetBodyList(); b; b = b->GetNext())
        if (b->GetType() == b2_staticBody && b->IsEnabled())
            for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
                if (!f->IsSensor()) statics_.push_back(f);
    if (statics_.empty()) return false;
    const b2Vec2 g = world.GetGravity();
    for (const RigidBody2D* rb : bodies_) {
        b2Body* b = Box2DAccess::body(*rb);
        if (!b || b->GetType() != b2_dynamicBody || !b->IsEnabled() || !b->IsAwake() || b->IsBullet()) continue;
        // Where the step could take the body: the velocity it has, gravity included, times
        // kSpeedUpPerStep, since a joint or a blow can speed a part up within the step.
        const b2Vec2 d = (kSpeedUpPerStep * dt) * (b->GetLinearVelocity() + dt * b->GetGravityScale() * g);
        const float travel = std::max(std::fabs(d.x), std::fabs(d.y));
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
            if (f->IsSensor()) continue;
            b2AABB swept = f->GetAABB(0);
            // A small part is deep in once it is half its own size in.
            const b2Vec2 part = swept.GetExtents();
            const float part_limit = std::min(kSinkPerStep, std::min(part.x, part.y));
            if (travel < part_limit) continue;
            swept.lowerBound += b2Vec2(std::min(d.x, 0.0f), std::min(d.y, 0.0f));
            swept.upperBound += b2Vec2(std::max(d.x, 0.0f), std::max(d.y, 0.0f));
            for (b2Fixture* sf : statics_) {
                // How deep the swept box goes into the static box along the shallower axis: a
                // foot sliding fast along the floor does not count, one stamping into it, a
                // limb driven into a ledge or a part flying at a wall does. Thin ledges count
                // at half their thickness.
                const b2AABB& s = sf->GetAABB(0);
                const b2Vec2 half = s.GetExtents();
                const float limit = std::min(part_limit, std::min(half.x, half.y));
                const float ox =
                    std::min(swept.upperBound.x, s.upperBound.x) - std::max(swept.lowerBound.x, s.lowerBound.x);
                const float oy =
                    std::min(swept.upperBound.y, s.upperBound.y) - std::max(swept.lowerBound.y, s.lowerBound.y);
                if (std::min(ox, oy) <= limit) continue;
                const Collider2D* a = collider_of(f);
                const Collider2D* c = collider_of(sf);
                if (!a || !c || filter(*a, *c)) return true;
            }
        }
    }
    return false;
}

void PhysicsWorld::step(float dt) {
    const std::size_t simulated = RigidBody2D::begin_step(bodies_);
    b2World& world = impl_->use();
    const bool pass = simulated <= continuous_limit_ && (continuous_ || fast_body_nears_static(dt));
    world.SetContinuousPhysics(pass);
    continuous_steps_ += pass;
    impl_->contacts.clear();
    if (observer_ && observer_->timing()) {
        const auto t0 = std::chrono::steady_clock::now();
        world.Step(dt, vel_iters_, pos_iters_);
        observer_->box2d_step_took(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    } else {
        world.Step(dt, vel_iters_, pos_iters_);
    }
    RigidBody2D::end_step(bodies_);
    impl_->contacts.record(world);
}

void PhysicsWorld::dispatch_contacts() { impl_->contacts.dispatch(scene_); }

void PhysicsWorld::on_object_moved(GameObject& obj) {
    for (SlotId c : obj.component_ids())
        if (auto* rb = dynamic_cast<RigidBody2D*>(scene_.component_at(c)); rb && rb->has_body())
            rb->teleport(obj.position().xy(), obj.rotation());
}

// ---------------------------------------------------------------------------------------------
// Snapshots: Box2D's whole memory, copied in place, and our own lists.

namespace {
struct PhysicsState final : ServiceState {
    Box2DPool::Copy pool;
    std::vector<RigidBody2D*> bodies;
    std::array<std::uint32_t, 32> layer_mask{};
    int vel_iters = 0, pos_iters = 0;
    bool continuous = true;
    std::size_t continuous_limit = 0;
    std::size_t bytes() const override { return sizeof(*this) + pool.heap_bytes() + bodies.capacity() * sizeof(void*); }
};

template <class T, class U>
void relocate(U& data, const ComponentMoves& moves) {
    if (data.pointer) data.pointer = reinterpret_cast<std::uintptr_t>(moves.find(reinterpret_cast<T*>(data.pointer)));
}
}  // namespace

void PhysicsWorld::save_state(std::unique_ptr<ServiceState>& into) {
    if (!impl_->pooled)
        throw std::logic_error("this physics world's memory is not its own (another allocator held Box2D's hook)");
    if (!into) into = std::make_unique<PhysicsState>();
    auto& s = static_cast<PhysicsState&>(*into);
    // The pair buffer moves when it grows.
    const b2BroadPhase& broad_phase = impl_->world->GetContactManager().m_broadPhase;
    impl_->pool.set_scratch(1, broad_phase.GetPairBuffer(), static_cast<std::size_t>(broad_phase.GetPairBufferBytes()));
    impl_->pool.save(s.pool);
    s.bodies = bodies_;
    s.layer_mask = layer_mask_;
    s.vel_iters = vel_iters_;
    s.pos_iters = pos_iters_;
    s.continuous = continuous_;
    s.continuous_limit = continuous_limit_;
}

void PhysicsWorld::restore_state(const ServiceState& from, const ComponentMoves& moves) {
    const auto& s = static_cast<const PhysicsState&>(from);
    impl_->pool.restore(s.pool);
    bodies_ = s.bodies;
    layer_mask_ = s.layer_mask;
    vel_iters_ = s.vel_iters;
    pos_iters_ = s.pos_iters;
    continuous_ = s.continuous;
    continuous_limit_ = s.continuous_limit;
    if (moves.empty()) return;
    // Box2D points at the components that own its bodies, fixtures and joints.
    for (RigidBody2D*& rb : bodies_) rb = static_cast<RigidBody2D*>(moves.find(rb));
    for (b2Body* b = impl_->world->GetBodyList(); b; b = b->GetNext()) {
        relocate<RigidBody2D>(b->GetUserData(), moves);
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) relocate<Collider2D>(f->GetUserData(), moves);
    }
    for (b2Joint* j = impl_->world->GetJointList(); j; j = j->GetNext())
        relocate<HingeJoint2D>(j->GetUserData(), moves);
}

}  // namespace ragbrawl
