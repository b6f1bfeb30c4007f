/*
 * Runs the 2D simulation on a Box2D world and links it to the scene's components. Rigid bodies,
 * colliders and hinges build their Box2D objects on demand and store their own address as user
 * data, which is how the listener callbacks find the way back. A step records previous poses,
 * advances Box2D, copies the resulting poses to the objects and stores contacts as plain events.
 * dispatch_contacts() must run after that and before the next step, which clears the events.
 * Changes to bodies, fixtures and joints check whether the world is locked or being torn down,
 * since Box2D forbids structural changes during a step and its pointers die with the world.
 */
#include "platform/services/physics.hpp"

#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

namespace ragbrawl {

namespace {

b2Vec2 to_b2(Vec2 v) { return {v.x, v.y}; }
Vec2 from_b2(b2Vec2 v) { return {v.x, v.y}; }

// The pointer is the one attach() stored in the fixture. It is null for a fixture made without
// user data, so callers test the result.
Collider2D* collider_of(b2Fixture* f) { return reinterpret_cast<Collider2D*>(f->GetUserData().pointer); }

bool finite2(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Twice the signed area of the triangle o, a, b, positive for a left turn: (0,0), (1,0), (0,1)
// gives 1.
float cross(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Convex hull (monotone chain); Box2D aborts on a degenerate polygon, so we check first.
std::vector<Vec2> convex_hull(std::vector<Vec2> p) {
    // The chain needs the points in x order with ties broken by y. Coordinates must not be NaN, or
    // the comparison is no valid ordering; both callers check for that first.
    std::sort(p.begin(), p.end(), [](Vec2 a, Vec2 b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    if (p.size() < 3) return p;
    // The lower and upper chains together need at most this many slots before trimming.
    std::vector<Vec2> h(2 * p.size());
    std::size_t k = 0;
    // Lower chain, left to right. Testing <= 0 rather than < 0 also drops points lying on a
    // straight edge, which polygon_ok() relies on.
    for (std::size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
        h[k++] = p[i];
    }
    // Upper chain, right to left. t stops the popping from eating into the finished lower chain.
    for (std::size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross(h[k - 2], h[k - 1], p[i - 1]) <= 0) --k;
        h[k++] = p[i - 1];
    }
    // The walk ends on the point it began with, so the last entry is a duplicate: a unit square
    // leaves k at 5 and a hull of 4. Three identical points shrink to 2, which callers see as no
    // polygon.
    h.resize(k - 1);
    return h;
}

// Shoelace sum over the edges, with the index wrapping to close the outline. The absolute value
// makes the winding irrelevant; a unit square sums to 2 and gives 1.
float polygon_area(const std::vector<Vec2>& h) {
    float a = 0;
    for (std::size_t i = 0; i < h.size(); ++i) {
        const Vec2 p = h[i], q = h[(i + 1) % h.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return std::fabs(a) * 0.5f;
}

// Points usable as a Box2D polygon: 3..8 distinct hull points with some area.
bool polygon_ok(const std::vector<Vec2>& pts, std::string& why) {
    if (pts.size() < 3 || pts.size() > static_cast<std::size_t>(b2_maxPolygonVertices)) {
        why = "a polygon needs 3 to " + std::to_string(b2_maxPolygonVertices) + " points";
        return false;
    }
    // Checked before the distance and hull tests, because NaN would pass the distance comparison
    // and upset the sort.
    for (Vec2 p : pts)
        if (!finite2(p)) {
            why = "polygon points must be finite";
            return false;
        }
    // A much wider gap than the half slop used in body_points_ok(), as these points have not been
    // scaled yet and a small scale would bring them closer.
    for (std::size_t i = 0; i < pts.size(); ++i)
        for (std::size_t j = i + 1; j < pts.size(); ++j)
            if ((pts[i] - pts[j]).length() < 4 * b2_linearSlop) {
                why = "polygon points are too close together";
                return false;
            }
    // The hull loses a point when one lies inside or on a straight edge, so comparing the counts
    // is the convexity test. The order of the points is not tested.
    const std::vector<Vec2> hull = convex_hull(pts);
    if (hull.size() != pts.size() || polygon_area(hull) < 1e-4f) {
        why = "polygon points must form a convex shape with some area";
        return false;
    }
    return true;
}

// Box2D aborts on polygons it cannot weld into a hull with area, and misbehaves on huge or
// non-finite extents; points are checked in the body's frame, after the object's scale.
constexpr float kMaxExtent = 1e6f;
bool body_points_ok(const b2Vec2* pts, int n) {
    std::vector<Vec2> v;
    for (int i = 0; i < n; ++i) {
        // Must come before the hull, whose sort cannot handle NaN.
        if (!std::isfinite(pts[i].x) || !std::isfinite(pts[i].y)) return false;
        if (std::fabs(pts[i].x) > kMaxExtent || std::fabs(pts[i].y) > kMaxExtent) return false;
        v.push_back({pts[i].x, pts[i].y});
    }
    // Box2D merges polygon points nearer than half its linear slop, so a pair at or under that
    // distance would leave it fewer corners than were passed in.
    const float weld = 0.5f * b2_linearSlop;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if ((v[static_cast<std::size_t>(i)] - v[static_cast<std::size_t>(j)]).length() <= weld) return false;
    // Looser than polygon_ok(): a point that scaling has put on a straight edge is accepted as
    // long as three hull corners with area remain.
    const std::vector<Vec2> hull = convex_hull(v);
    return hull.size() >= 3 && polygon_area(hull) > 1e-6f;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Box2D listeners

struct PhysicsWorld::Impl : b2ContactListener, b2ContactFilter, b2DestructionListener {
    // The reserved room keeps ordinary steps from reallocating while contacts are gathered.
    explicit Impl(PhysicsWorld& w) : world(w) {
        begins.reserve(256);
        events.reserve(512);
    }

    // A contact reduced to values, so it outlives the Box2D contact. Colliders are held by id and
    // looked up again at dispatch, since a hook may have destroyed them by then. The normal points
    // from a to b; for triggers n stays 0 and the points carry nothing.
    struct Event {
        SlotId a, b;
        bool trigger = false;
        bool persist = false;
        int n = 0;
        Vec2 pts[2];
        Vec2 normal;
    };

    PhysicsWorld& world;
    std::vector<b2Contact*> begins;  // contacts that began in the current step
    std::vector<Event> events;

    // Only the pointer is kept here; the contact is read by snapshot() after the step, when its
    // manifold is final.
    void BeginContact(b2Contact* c) override { begins.push_back(c); }
    void EndContact(b2Contact* c) override {
        // A contact that began and ended within one step (or is being destroyed) is dropped.
        auto it = std::find(begins.begin(), begins.end(), c);
        // Filling the gap with the last entry avoids shifting the rest. Leaving the pointer in
        // would make step() read a freed contact.
        if (it != begins.end()) {
            *it = begins.back();
            begins.pop_back();
        }
    }
    // Box2D asks this before it creates a contact, and again for existing contacts after a
    // refilter. Fixtures without a collider always collide and are left out of the counters.
    bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
        const Collider2D* a = collider_of(fa);
        const Collider2D* b = collider_of(fb);
        if (!a || !b) return true;
        ++world.pairs_.offered;
        const bool meet = world.filter(*a, *b);
        world.pairs_.accepted += meet;
        return meet;
    }
    // Box2D calls this only for joints it removes itself because one of their bodies is destroyed,
    // not for an explicit DestroyJoint(). The hinge must learn of it or it would keep a dangling
    // pointer.
    void SayGoodbye(b2Joint* j) override {
        if (auto* h = reinterpret_cast<HingeJoint2D*>(j->GetUserData().pointer)) h->forget_joint();
    }
    // Likewise for fixtures that go with their body; a direct DestroyFixture() does not come
    // through here.
    void SayGoodbye(b2Fixture* f) override {
        if (Collider2D* c = collider_of(f)) c->forget_fixture();
    }

    void snapshot(b2Contact* c, bool persist) {
        const Collider2D* a = collider_of(c->GetFixtureA());
        const Collider2D* b = collider_of(c->GetFixtureB());
        if (!a || !b) return;
        // Only contacts that some component on either side listens to are recorded.
        const std::uint32_t want = persist ? kHookContactPersist : (kHookContactBegin | kHookTriggerBegin);
        // The two masks are joined because either side may listen. For a new contact both begin
        // hooks count, as the sensor test comes later; dispatch_contacts() then picks the exact
        // hook for each side.
        if (((a->object().hook_mask() | b->object().hook_mask()) & want) == 0) return;
        Event e;
        e.a = a->id();
        e.b = b->id();
        e.trigger = c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor();
        if (persist && e.trigger) return;  // triggers report only their beginning
        e.persist = persist;
        // Box2D computes no manifold for sensors, so triggers skip this part.
        if (!e.trigger) {
            b2WorldManifold wm;
            c->GetWorldManifold(&wm);
            e.n = std::min(c->GetManifold()->pointCount, 2);
            for (int i = 0; i < e.n; ++i) e.pts[i] = from_b2(wm.points[i]);
            e.normal = from_b2(wm.normal);
        }
        events.push_back(e);
    }
};

// ---------------------------------------------------------------------------------------------
// PhysicsWorld

PhysicsWorld::PhysicsWorld(Scene& scene) : scene_(scene) {
    world_ = std::make_unique<b2World>(b2Vec2(0.0f, -9.81f));
    impl_ = std::make_unique<Impl>(*this);
    // One object fills all three listener roles, and the world keeps raw pointers to it.
    world_->SetContactListener(impl_.get());
    world_->SetContactFilter(impl_.get());
    world_->SetDestructionListener(impl_.get());
    // All bits set: at the start each layer collides with each of the 32, itself included.
    layer_mask_.fill(0xFFFFFFFFu);
    bodies_.reserve(256);
}

PhysicsWorld::~PhysicsWorld() {
    // Set before the world goes, because freeing it frees the bodies, fixtures and joints too.
    // Components destroyed later see the flag and only drop their pointers.
    tearing_down_ = true;
    world_.reset();
}

bool PhysicsWorld::locked() const { return world_->IsLocked(); }

void PhysicsWorld::set_gravity(Vec2 g) {
    // A non-finite vector is ignored and the previous gravity stays.
    if (finite2(g)) world_->SetGravity(to_b2(g));
}
Vec2 PhysicsWorld::gravity() const { return from_b2(world_->GetGravity()); }
bool PhysicsWorld::continuous_active() const { return world_->GetContinuousPhysics(); }

void PhysicsWorld::set_layer_collision(int a, int b, bool collide) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return;
    // ba is the bit for b in a's mask and bb the bit for a in b's, so the table stays symmetric:
    // for layers 3 and 5, entry 3 gets bit 5 and entry 5 gets bit 3.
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
    // Layers outside 0 to 31 have no entry and count as colliding.
    if (a < 0 || a > 31 || b < 0 || b > 31) return true;
    return (layer_mask_[static_cast<std::size_t>(a)] >> b) & 1u;
}

// Both lists are changed together, because filter() reads only the shorter one. The lookups before
// adding keep an id from being listed twice.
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
    // Box2D remembers its earlier answer for an existing contact; refiltering makes it ask again.
    a.refilter();
    b.refilter();
}

// Looks only in a's list, which is enough while ignore_collision() keeps both lists in step.
bool PhysicsWorld::is_ignoring(const Collider2D& a, const Collider2D& b) const {
    const auto& la = a.ignored();
    return std::find(la.begin(), la.end(), b.id()) != la.end();
}

bool PhysicsWorld::filter(const Collider2D& a, const Collider2D& b) const {
    // Box2D asks again for every overlap each time a moving proxy is re-inserted, and most
    // answers are no (a figure's own parts, grab triggers against bodies), so this stays lean.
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

// Sleeping bodies count too; only disabled, static and unbuilt ones are left out.
std::size_t PhysicsWorld::simulated_body_count() const {
    std::size_t n = 0;
    for (const RigidBody2D* rb : bodies_)
        if (const b2Body* b = rb->body(); b && b->IsEnabled() && b->GetType() != b2_staticBody) ++n;
    return n;
}

void PhysicsWorld::step(float dt) {
    std::size_t simulated = 0;
    for (RigidBody2D* rb : bodies_) {
        // Taken before the step, so that restore_if_not_finite() has a sound pose to return to
        // afterwards.
        rb->capture_previous_pose();
        if (const b2Body* b = rb->body(); b && b->IsEnabled() && b->GetType() != b2_staticBody) ++simulated;
    }
    // Continuous collision is decided anew each step from the body count. With a limit of 200, 200
    // bodies keep it and 201 switch it off.
    world_->SetContinuousPhysics(continuous_ && simulated <= continuous_limit_);
    // Must precede Step(), which fills begins through the listener. Events not dispatched since
    // the last step are dropped here.
    impl_->begins.clear();
    impl_->events.clear();
    // The clock is read only when an observer asks for timing.
    if (observer_ && observer_->timing()) {
        const auto t0 = std::chrono::steady_clock::now();
        world_->Step(dt, vel_iters_, pos_iters_);
        observer_->box2d_step_took(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    } else {
        world_->Step(dt, vel_iters_, pos_iters_);
    }
    // Objects follow their bodies.
    for (RigidBody2D* rb : bodies_) {
        b2Body* b = rb->body();
        if (!b || !b->IsEnabled() || b->GetType() == b2_staticBody) continue;
        // Comes before the sync, so the object receives the restored pose and not the broken one.
        rb->restore_if_not_finite();
        rb->object().sync_from_body(from_b2(b->GetPosition()), b->GetAngle());
    }
    // Record everything now: hooks may change the world while we dispatch.
    for (b2Contact* c : impl_->begins) impl_->snapshot(c, false);
    // Sorted by address for the binary search below, and only after the begin events were recorded
    // in their existing order.
    std::sort(impl_->begins.begin(), impl_->begins.end());
    for (b2Contact* c = world_->GetContactList(); c; c = c->GetNext()) {
        // Box2D lists a contact as soon as the bounding boxes overlap, so touching has to be
        // tested separately.
        if (!c->IsTouching() || !c->IsEnabled()) continue;
        // A contact that began in this step already has its begin event and must not report
        // persisting as well.
        if (std::binary_search(impl_->begins.begin(), impl_->begins.end(), c)) continue;
        impl_->snapshot(c, true);
    }
}

void PhysicsWorld::on_object_moved(GameObject& obj) {
    for (SlotId c : obj.component_ids())
        if (auto* rb = dynamic_cast<RigidBody2D*>(scene_.component_at(c)); rb && rb->body())
            rb->teleport(obj.position().xy(), obj.rotation());
}

// Delivers each recorded event to both sides, each seeing itself as the collider and the opposite
// side as the other.
void PhysicsWorld::dispatch_contacts() {
    for (std::size_t i = 0; i < impl_->events.size(); ++i) {
        // A copy, since hooks run while it is in use and a change to the vector would invalidate a
        // reference.
        const Impl::Event e = impl_->events[i];
        for (int side = 0; side < 2; ++side) {
            auto* self = static_cast<Collider2D*>(scene_.component_at(side == 0 ? e.a : e.b));
            auto* other = static_cast<Collider2D*>(scene_.component_at(side == 0 ? e.b : e.a));
            // Tested afresh for each side: if a hook on the first side destroys or disables either
            // collider, the second side is not told.
            if (!self || !other || !self->effective() || !other->effective()) break;
            GameObject& obj = self->object();
            Contact2D contact;
            contact.collider = self;
            contact.other_collider = other;
            contact.other = &other->object();
            contact.point_count = e.n;
            contact.points = {e.pts[0], e.pts[1]};
            // Flipped for the second side, so the normal points from the receiving collider to the
            // other in both cases.
            contact.normal = side == 0 ? e.normal : -e.normal;
            const std::uint32_t want =
                e.trigger ? kHookTriggerBegin : e.persist ? kHookContactPersist : kHookContactBegin;
            // Only this side is uninterested; the other may still want the event.
            if ((obj.hook_mask() & want) == 0) continue;
            // The count is fixed up front, so components appended by a hook do not get this event.
            // The second test in the loop covers a list that shrinks: with n = 3 and one removed,
            // it stops at index 2.
            const std::size_t n = obj.component_ids().size();
            for (std::size_t k = 0; k < n && k < obj.component_ids().size(); ++k) {
                Component* c = scene_.component_at(obj.component_ids()[k]);
                if (!c || (c->type().hooks & want) == 0) continue;
                if (e.trigger)
                    scene_.dispatch_trigger_begin(*c, *other);
                else if (e.persist)
                    scene_.dispatch_contact_persist(*c, contact);
                else
                    scene_.dispatch_contact_begin(*c, contact);
            }
        }
    }
    impl_->events.clear();
}

// ---------------------------------------------------------------------------------------------
// RigidBody2D

b2Body* RigidBody2D::ensure_body() {
    // Colliders and hinges call this in whatever order they start, so the first call builds the
    // body and later ones reuse it.
    if (body_) return body_;
    PhysicsWorld& pw = physics_of(scene());
    if (pw.locked() || pw.tearing_down()) return nullptr;
    GameObject& o = object();
    const Vec3 p = o.position();
    const float a = o.rotation();
    // Box2D asserts on an invalid position or angle, so the body is left unbuilt and callers must
    // cope with null.
    if (!finite2(p.xy()) || !std::isfinite(a)) {
        log("physics: body on \"" + o.path() + "\" has a non-finite position; not simulated");
        return nullptr;
    }
    b2BodyDef def;
    def.type = body_type == Static ? b2_staticBody : body_type == Kinematic ? b2_kinematicBody : b2_dynamicBody;
    def.position = {p.x, p.y};
    def.angle = a;
    // The argument order matters: std::max returns its first argument when the comparison fails,
    // so NaN becomes 0 just like a negative value.
    def.linearDamping = std::max(0.0f, linear_damping);
    def.angularDamping = std::max(0.0f, angular_damping);
    def.gravityScale = std::isfinite(gravity_scale) ? gravity_scale : 1.0f;
    def.fixedRotation = fixed_rotation;
    def.bullet = bullet;
    def.enabled = o.active();
    if (finite2(initial_velocity)) def.linearVelocity = to_b2(initial_velocity);
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(this);
    body_ = pw.world().CreateBody(&def);
    pw.register_body(*this);
    // Gives restore_if_not_finite() a finite pose even before the first step.
    prev_pos_ = {p.x, p.y};
    prev_angle_ = a;
    refresh_mass();
    return body_;
}

// Derives mass, inertia and centre from the fixtures, then applies the component's own settings.
// It has to run again whenever fixtures or those settings change. Non-dynamic bodies have no mass
// to set.
void RigidBody2D::refresh_mass() {
    if (!body_ || body_->GetType() != b2_dynamicBody) return;
    // Starts again from the fixture densities; otherwise an earlier override would be scaled a
    // second time.
    body_->ResetMassData();
    b2MassData md;
    body_->GetMassData(&md);
    // Box2D reports inertia about the body origin. Subtracting mass times squared distance gives
    // it about the centre of mass, the only form that scales with mass alone.
    const float i_center = md.I - md.mass * b2Dot(md.center, md.center);
    float new_mass = md.mass;
    float new_i_center = i_center;
    // A positive mass overrides the fixtures and scales their inertia along: fixtures of mass 2
    // and inertia 0.5 with a mass of 6 give 1.5. Zero or less means the fixtures decide, with 1 as
    // the fallback when they weigh nothing.
    if (mass > 0 && std::isfinite(mass)) {
        new_mass = mass;
        new_i_center = md.mass > 0 ? i_center * (mass / md.mass) : mass * 0.1f;
    } else if (md.mass <= 0) {
        new_mass = 1;
        new_i_center = 0.1f;
    }
    if (!auto_center_of_mass && finite2(center_of_mass)) md.center = to_b2(center_of_mass);
    md.mass = new_mass;
    // Moves the inertia back to the origin, using the centre chosen above: 0.3 about the centre,
    // mass 2 and centre (0.5, 0) give 0.3 + 2 * 0.25 = 0.8. The floor keeps it positive, which
    // Box2D requires.
    md.I = std::max(new_i_center, 1e-4f) + new_mass * b2Dot(md.center, md.center);
    body_->SetMassData(&md);
}

void RigidBody2D::capture_previous_pose() {
    if (!body_) return;
    const Vec2 pos = from_b2(body_->GetPosition());
    const float ang = body_->GetAngle();
    // Kept finite: it is also where a body that blew up is put back.
    if (!finite2(pos) || !std::isfinite(ang)) return;
    prev_pos_ = pos;
    prev_angle_ = ang;
}

// Returns true if the body had to be put back. Speeds are checked too, as a bad one would spoil
// the position in the next step.
bool RigidBody2D::restore_if_not_finite() {
    if (!body_) return false;
    const Vec2 pos = from_b2(body_->GetPosition());
    const Vec2 vel = from_b2(body_->GetLinearVelocity());
    if (finite2(pos) && finite2(vel) && std::isfinite(body_->GetAngle()) && std::isfinite(body_->GetAngularVelocity()))
        return false;
    body_->SetTransform(to_b2(prev_pos_), prev_angle_);
    body_->SetLinearVelocity({0, 0});
    body_->SetAngularVelocity(0);
    // Logged once per body, since the same body may fail step after step.
    if (!not_finite_logged_) {
        not_finite_logged_ = true;
        log("physics: body on \"" + object().path() +
            "\" got a non-finite position or speed; put back where it last was, at rest");
    }
    return true;
}

void RigidBody2D::teleport(Vec2 pos, float ang) {
    if (!body_ || !finite2(pos) || !std::isfinite(ang) || physics_of(scene()).locked()) return;
    body_->SetTransform(to_b2(pos), ang);
    // SetTransform() does not wake a body, and a sleeping one would hang in its new place.
    body_->SetAwake(true);
    // The previous pose moves along, so a later restore does not pull the body back to where it
    // was before the teleport.
    prev_pos_ = pos;
    prev_angle_ = ang;
}

void RigidBody2D::on_active_changed(bool active) {
    // Box2D does not allow enabling or disabling while it is stepping, so a change made then does
    // not reach the body.
    if (body_ && !physics_of(scene()).locked()) body_->SetEnabled(active);
}

void RigidBody2D::on_destroy() {
    PhysicsWorld& pw = physics_of(scene());
    // Destroying the body also takes its fixtures and joints, and the destruction listener tells
    // their components.
    if (body_ && !pw.tearing_down()) pw.world().DestroyBody(body_);
    body_ = nullptr;
    pw.unregister_body(*this);
}

Vec2 RigidBody2D::velocity() const { return body_ ? from_b2(body_->GetLinearVelocity()) : Vec2{}; }
void RigidBody2D::set_velocity(Vec2 v) {
    if (body_ && finite2(v)) {
        body_->SetLinearVelocity(to_b2(v));
        // Setting zero leaves a sleeping body asleep.
        if (v.x != 0 || v.y != 0) body_->SetAwake(true);
    }
}
float RigidBody2D::angular_velocity() const { return body_ ? body_->GetAngularVelocity() : 0.0f; }
void RigidBody2D::set_angular_velocity(float w) {
    if (body_ && std::isfinite(w)) body_->SetAngularVelocity(w);
}
void RigidBody2D::add_force(Vec2 f) {
    if (body_ && finite2(f)) body_->ApplyForceToCenter(to_b2(f), true);
}
void RigidBody2D::add_torque(float t) {
    if (body_ && std::isfinite(t)) body_->ApplyTorque(t, true);
}
// Until the body exists this is the configured value, which may be zero; afterwards it is the mass
// in use.
float RigidBody2D::get_mass() const { return body_ ? body_->GetMass() : mass; }
void RigidBody2D::set_mass(float m) {
    if (!std::isfinite(m) || m <= 0) return;
    mass = m;
    // Has no effect before the body is built; ensure_body() then applies the stored mass.
    refresh_mass();
}
Vec2 RigidBody2D::get_center_of_mass() const {
    return body_ ? from_b2(body_->GetLocalCenter()) : center_of_mass;
}
void RigidBody2D::set_center_of_mass(Vec2 local) {
    if (!finite2(local)) return;
    // Without this refresh_mass() would go on using the centre found from the fixtures.
    auto_center_of_mass = false;
    center_of_mass = local;
    refresh_mass();
}
Vec2 RigidBody2D::position() const { return body_ ? from_b2(body_->GetPosition()) : object().position().xy(); }
float RigidBody2D::angle() const { return body_ ? body_->GetAngle() : object().rotation(); }

// ---------------------------------------------------------------------------------------------
// Collider2D

bool Collider2D::effective() const { return enabled && object().active(); }

std::optional<Collider2D::Bounds> Collider2D::world_bounds() const {
    if (!fixture_) return std::nullopt;
    b2AABB box;
    // Computed from the shape itself, so the box is tight, unlike the enlarged one Box2D keeps for
    // its broad phase. The index 0 is enough because the shapes built here have a single child.
    fixture_->GetShape()->ComputeAABB(&box, fixture_->GetBody()->GetTransform(), 0);
    return Bounds{from_b2(box.lowerBound), from_b2(box.upperBound)};
}

void Collider2D::set_enabled(bool on) {
    // Leaving early also avoids waking the body for nothing.
    if (enabled == on) return;
    enabled = on;
    refilter();
}

void Collider2D::refilter() {
    if (!fixture_) return;
    fixture_->Refilter();
    // A sleeping body would never find an overlap that is already there.
    if (!physics_of(scene()).locked()) fixture_->GetBody()->SetAwake(true);
}

// filter() reads the active state itself, so Box2D only has to be made to ask again.
void Collider2D::on_active_changed(bool) { refilter(); }

bool Collider2D::validate(std::string& error) const {
    auto bad = [&](const std::string& why) {
        // Callers pass the field name, its closing quote and the reason: radius": must be finite
        // and > 0 becomes field "radius": must be finite and > 0.
        error = "field \"" + why;
        return false;
    };
    // Written as a negated comparison so that NaN fails as well.
    if (!(density >= 0) || !std::isfinite(density)) return bad("density\": must be a finite number >= 0");
    if (!std::isfinite(friction) || !std::isfinite(restitution)) return bad("friction\": must be finite");
    if (!finite2(offset) || !std::isfinite(angle)) return bad("offset\": must be finite");
    switch (shape) {
        case Box:
        case Capsule:
            if (!(size.x > 0 && size.y > 0) || !finite2(size)) return bad("size\": both sides must be finite and > 0");
            break;
        case Circle:
            if (!(radius > 0) || !std::isfinite(radius)) return bad("radius\": must be finite and > 0");
            break;
        case Polygon: {
            if (points_flat.size() % 2) return bad("points\": needs x, y pairs");
            std::vector<Vec2> pts;
            for (std::size_t i = 0; i + 1 < points_flat.size(); i += 2) pts.push_back({points_flat[i], points_flat[i + 1]});
            std::string why;
            if (!polygon_ok(pts, why)) return bad("points\": " + why);
            break;
        }
        default: return bad("shape\": unknown shape");
    }
    return true;
}

// Builds the fixture once. Invalid fields, a locked world or teardown leave the collider without
// one, and a later call can try again.
void Collider2D::attach() {
    if (fixture_) return;
    std::string error;
    if (!validate(error)) {
        log("physics: collider on \"" + object().path() + "\" not built: " + error);
        return;
    }
    PhysicsWorld& pw = physics_of(scene());
    if (pw.locked() || pw.tearing_down()) return;
    ignored_.reserve(32);  // a figure pairs each collider with its ~20 others when it starts
    GameObject& o = object();
    body_ = o.get_in_parent<RigidBody2D>();
    b2Body* b = body_ ? body_->ensure_body() : nullptr;
    // With no usable rigid body the collider gets a static body of its own, which it must also
    // destroy.
    if (!b) {
        body_ = nullptr;
        const Vec3 p = o.position();
        if (!finite2(p.xy())) return;
        b2BodyDef def;
        def.type = b2_staticBody;
        def.position = {p.x, p.y};
        def.angle = o.rotation();
        own_static_body_ = pw.world().CreateBody(&def);
        b = own_static_body_;
    }
    const Vec3 scale = o.lossy_scale();
    const float sx = std::fabs(scale.x), sy = std::fabs(scale.y);
    const float smax = std::max(sx, sy);
    // Goes from the object's space to the world and into the body's frame, so offsets and scale
    // between the collider and its body end up in the points.
    auto to_body = [&](Vec2 local) { return b->GetLocalPoint(to_b2(o.transform_point(local))); };

    b2PolygonShape poly;
    b2CircleShape circle;
    b2Shape* shape_ptr = nullptr;
    float density_scale = 1;
    const float rad = mathx::deg_to_rad(angle);
    auto rot = [&](Vec2 v) {
        const float c = std::cos(rad), s = std::sin(rad);
        return Vec2{v.x * c - v.y * s, v.x * s + v.y * c};
    };
    switch (shape) {
        case Box: {
            const Vec2 h = size * 0.5f;
            b2Vec2 pts[4] = {to_body(offset + rot({-h.x, -h.y})), to_body(offset + rot({h.x, -h.y})),
                             to_body(offset + rot({h.x, h.y})), to_body(offset + rot({-h.x, h.y}))};
            if (body_points_ok(pts, 4)) {
                poly.Set(pts, 4);
                shape_ptr = &poly;
            }
            break;
        }
        case Circle: {
            circle.m_p = to_body(offset);
            // A circle cannot become an ellipse, so the larger axis wins: radius 0.5 at scale (2,
            // 1) gives 1.
            circle.m_radius = std::max(radius * smax, 0.005f);
            if (circle.m_p.IsValid() && std::isfinite(circle.m_radius) && circle.m_radius < kMaxExtent &&
                std::fabs(circle.m_p.x) < kMaxExtent && std::fabs(circle.m_p.y) < kMaxExtent)
                shape_ptr = &circle;
            break;
        }
        case Capsule: {
            // A thin core box with a rounded skin: the polygon radius makes the capsule ends.
            const float r = size.x * 0.5f;
            // Half the length without the round ends: size (0.4, 2) has r = 0.2 and core = 0.8,
            // and the skin brings it back to 1. If the height does not exceed the width, the
            // minimum leaves nearly a circle.
            const float core = std::max(size.y * 0.5f - r, 0.01f);
            // The core needs some width, as Box2D cannot take a polygon without area.
            const float thin = std::max(0.02f * r, 0.005f);
            b2Vec2 pts[4] = {to_body(offset + rot({-thin, -core})), to_body(offset + rot({thin, -core})),
                             to_body(offset + rot({thin, core})), to_body(offset + rot({-thin, core}))};
            // The negated tests also turn away NaN, and a zero x scale, which would leave no skin.
            if (!body_points_ok(pts, 4) || !(r * sx > 0) || !(r * sx < kMaxExtent)) break;
            poly.Set(pts, 4);
            poly.m_radius = r * sx;
            // Box2D weighs a polygon by its corners and ignores the skin, so the density is raised
            // to make up for it. At scale 1, size (0.4, 2) has a core of 0.01 * 1.6 = 0.016 and a
            // capsule area of about 0.766, a factor of about 48.
            const float box_area = (2 * thin * sx) * (2 * core * sy);
            const float capsule_area = (size.x * sx) * (2 * core * sy) + mathx::kPi * r * r * sx * sx;
            density_scale = box_area > 0 ? capsule_area / box_area : 1;
            shape_ptr = &poly;
            break;
        }
        case Polygon: {
            b2Vec2 pts[b2_maxPolygonVertices];
            int n = 0;
            for (std::size_t i = 0; i + 1 < points_flat.size() && n < b2_maxPolygonVertices; i += 2)
                pts[n++] = to_body(offset + rot({points_flat[i], points_flat[i + 1]}));
            if (body_points_ok(pts, n)) {
                poly.Set(pts, n);
                shape_ptr = &poly;
            }
            break;
        }
    }
    if (!shape_ptr) {
        log("physics: collider on \"" + o.path() + "\" not built: its shape is degenerate or too large at scale (" +
            std::to_string(scale.x) + ", " + std::to_string(scale.y) + ")");
        // Without a fixture the static body would serve nothing, so it is removed and the collider
        // is left as if never attached.
        if (own_static_body_) pw.world().DestroyBody(own_static_body_);
        own_static_body_ = nullptr;
        body_ = nullptr;
        return;
    }
    b2FixtureDef fd;
    // CreateFixture() copies the shape, so pointing at a local is fine.
    fd.shape = shape_ptr;
    fd.density = density * density_scale;
    fd.friction = friction;
    fd.restitution = restitution;
    fd.isSensor = is_trigger;
    fd.userData.pointer = reinterpret_cast<std::uintptr_t>(this);
    fixture_ = b->CreateFixture(&fd);
    // Adding a fixture with density makes Box2D recompute the mass and discard the configured one,
    // so it has to be applied again.
    if (body_) body_->refresh_mass();
    if (!effective()) refilter();
}

void Collider2D::on_destroy() {
    PhysicsWorld& pw = physics_of(scene());
    if (!pw.tearing_down()) {
        // A fixture on a rigid body is removed singly, and the body's mass is worked out again
        // without it. One on the collider's own static body goes with that body below.
        if (fixture_ && fixture_->GetBody() != own_static_body_) {
            b2Body* b = fixture_->GetBody();
            b->DestroyFixture(fixture_);
            if (RigidBody2D* rb = body_) rb->refresh_mass();
        }
        if (own_static_body_) pw.world().DestroyBody(own_static_body_);
    }
    fixture_ = nullptr;
    own_static_body_ = nullptr;
}

// ---------------------------------------------------------------------------------------------
// HingeJoint2D

bool HingeJoint2D::validate(std::string& error) const {
    if (!finite2(anchor) || !finite2(connected_anchor)) {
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
    // An explicit DestroyJoint() does not notify the listener, so the pointer is cleared here.
    // During teardown the world frees the joint.
    if (joint_ && !physics_of(scene()).tearing_down()) physics_of(scene()).world().DestroyJoint(joint_);
    joint_ = nullptr;
}

// Brings the joint in line with the current state: removed when it is no longer wanted, created
// when it is wanted and missing.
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
    // An existing joint is kept as it is; set_connected_body() destroys it first to get a new one.
    if (joint_) return;
    // Lets the hinge start before its bodies have been built.
    b2Body* a = own->ensure_body();
    b2Body* b = other->ensure_body();
    if (!a || !b || a == b) return;
    // The relative angle at this moment becomes the zero of the hinge: bodies at 0.2 and 0.5 rad
    // give a reference of 0.3 and a joint angle of 0. With fixed anchors it is taken only once, so
    // limits keep their zero when the hinge is switched off and on.
    if (auto_configure_connected_anchor || !configured_) {
        // Expresses this body's anchor in the other body's frame, so the two anchors coincide and
        // nothing snaps when the joint is made.
        if (auto_configure_connected_anchor) connected_anchor = from_b2(b->GetLocalPoint(a->GetWorldPoint(to_b2(anchor))));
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
    // Ordering the limits here keeps Box2D's lower <= upper rule even if the fields changed after
    // validate().
    def.lowerAngle = mathx::deg_to_rad(std::min(lower_angle, upper_angle));
    def.upperAngle = mathx::deg_to_rad(std::max(lower_angle, upper_angle));
    def.collideConnected = collide_connected;
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(this);
    joint_ = pw.world().CreateJoint(&def);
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
    // The angle is in radians from the reference angle. The cast holds because rebuild() creates
    // only revolute joints.
    return joint_ ? static_cast<b2RevoluteJoint*>(joint_)->GetJointAngle() : 0.0f;
}

void HingeJoint2D::on_destroy() { destroy_joint(); }

}  // namespace ragbrawl
