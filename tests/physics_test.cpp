// Physics over real Box2D: contacts with points and post-step velocity, triggers, pair ignores,
// collider switches, layers and hinge joints.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "test_support.hpp"

using namespace ragbrawl;

namespace {

// Drives small scenes through the engine's physics wrapper and checks what components see of it
// after stepping. A probe component counts contact and trigger callbacks and keeps the data of the
// latest one, and a helper builds a box carrying a body, a collider and that probe. A test builds
// its own world, registers the probe if it uses the helper, lets frames run, then reads the probe,
// the object's position or the body. Order matters throughout: fields are set while an object is
// switched off, and callbacks and movement arrive only once enough frames have passed to hold a
// fixed step.
class ContactProbe : public Component {
public:
    static constexpr const char* kTypeName = "ContactProbe";
    template <class V>
    void describe(V&) {}

    int begins = 0, persists = 0, triggers = 0;
    std::string last_other;
    int last_points = 0;
    Vec2 last_point;
    Vec2 velocity_at_begin;
    // Not owned, and compared only by address, so it may be used only while the other collider
    // still exists.
    Collider2D* last_trigger = nullptr;

    void on_contact_begin(const Contact2D& c) override {
        ++begins;
        last_other = c.other->name();
        last_points = c.point_count;
        // With no points the previous value stays, so last_point means something only when
        // last_points is above 0.
        if (c.point_count > 0) last_point = c.points[0];
        // Read inside the callback on purpose: a value fetched after the frames have run could not
        // show which velocity the callback itself saw. An object without a body leaves the field
        // as it was.
        if (auto* rb = object().get<RigidBody2D>()) velocity_at_begin = rb->velocity();
    }
    void on_contact_persist(const Contact2D&) override { ++persists; }
    void on_trigger_begin(Collider2D& other) override {
        ++triggers;
        last_trigger = &other;
    }
};

}  // namespace

// Colliders read their shape at creation; tests set fields first, then add the body.
static GameObject& make_box(TestWorld& w, const std::string& name, Vec2 pos, Vec2 size, bool dynamic = true,
                            bool trigger = false) {
    GameObject& o = w.make(name);
    o.set_position({pos, 0});
    // Switching off first keeps the components added below from building anything from their
    // default values.
    o.set_active(false);
    auto& rb = o.add<RigidBody2D>();
    rb.body_type = dynamic ? RigidBody2D::Dynamic : RigidBody2D::Static;
    auto& c = o.add<Collider2D>();
    // Full width and height, not halves: a box of height 1 at y 0 has its top at 0.5.
    c.size = size;
    c.is_trigger = trigger;
    o.add<ContactProbe>();
    // The body and its fixture come to exist here, so a test can use them as soon as the helper
    // returns.
    o.set_active(true);
    return o;
}

// The ground's top is at 0.5, where the contact point is expected. The falling box is 1 high, so
// it comes to rest with its centre at 0.5 + 0.5 = 1.0.
TEST(Physics, ContactBeginsWithPointsAndPostStepVelocityThenPersists) {
    TestWorld w;
    w.registry.add<ContactProbe>();
    make_box(w, "ground", {0, 0}, {40, 1}, false);
    GameObject& ball = make_box(w, "ball", {0, 3}, {1, 1});
    w.seconds(2);
    auto* p = ball.get<ContactProbe>();
    EXPECT_EQ(p->begins, 1);
    EXPECT_EQ(p->last_other, "ground");
    EXPECT_GE(p->last_points, 1);
    EXPECT_NEAR(p->last_point.y, 0.5f, 0.1f);
    EXPECT_GT(p->velocity_at_begin.y, -2.0f) << "the callback sees the velocity after the impact was solved";
    // Two seconds hold 100 steps of 0.02 s, so a bound of 30 leaves ample room for the fall before
    // the landing.
    EXPECT_GT(p->persists, 30) << "resting on the ground persists every step";
    EXPECT_EQ(w.scene().find("ground")->get<ContactProbe>()->begins, 1) << "both sides hear the contact";
    EXPECT_NEAR(ball.position().y, 1.0f, 0.05f) << "the object follows its body";
}

TEST(Physics, TriggerBeginReportsTheOtherColliderAndNoContact) {
    TestWorld w;
    w.registry.add<ContactProbe>();
    GameObject& zone = make_box(w, "zone", {0, 0}, {4, 1}, false, true);
    GameObject& ball = make_box(w, "ball", {0, 3}, {0.5f, 0.5f});
    w.seconds(1.5f);
    auto* p = ball.get<ContactProbe>();
    EXPECT_EQ(p->triggers, 1);
    EXPECT_EQ(p->last_trigger, zone.get<Collider2D>());
    EXPECT_EQ(p->begins, 0);
    // Had the zone been solid, the box would have stopped at 0.5 + 0.25 = 0.75, far above -2.
    EXPECT_LT(ball.position().y, -2) << "a trigger does not stop the body";
}

TEST(Physics, IgnoredPairPassesThroughAndRestoredPairMeetsAgain) {
    TestWorld w;
    w.registry.add<ContactProbe>();
    GameObject& floor = make_box(w, "floor", {0, 0}, {10, 1}, false);
    GameObject& box = make_box(w, "box", {0, 2}, {1, 1});
    physics_of(w.scene()).ignore_collision(*floor.get<Collider2D>(), *box.get<Collider2D>(), true);
    // Asked with the arguments swapped, because ignoring must hold for the pair and not for one
    // order of it.
    EXPECT_TRUE(physics_of(w.scene()).is_ignoring(*box.get<Collider2D>(), *floor.get<Collider2D>()));
    w.seconds(1);
    // A box that landed would sit at 1.0, so a height below 0.5 can only mean it went through.
    EXPECT_LT(box.position().y, 0.5f) << "ignored: falls through";
    EXPECT_EQ(box.get<ContactProbe>()->begins, 0);

    // A released weapon and its holder: the pair is restored from either side. The floor also
    // ignores the first box and a far shelf, so the box's shorter list answers for the pair.
    GameObject& shelf = make_box(w, "shelf", {40, 0}, {1, 1}, false);
    physics_of(w.scene()).ignore_collision(*floor.get<Collider2D>(), *shelf.get<Collider2D>(), true);
    for (const bool floor_first : {true, false}) {
        SCOPED_TRACE(floor_first ? "restored as (floor, box)" : "restored as (box, floor)");
        // The two boxes drop at x 3 and x -3, both over the floor's span of -5 to 5 and too far
        // apart to touch each other.
        GameObject& box2 = make_box(w, floor_first ? "box2" : "box3", {floor_first ? 3.0f : -3.0f, 2}, {1, 1});
        Collider2D& f = *floor.get<Collider2D>();
        Collider2D& b = *box2.get<Collider2D>();
        physics_of(w.scene()).ignore_collision(f, b, true);
        if (floor_first)
            physics_of(w.scene()).ignore_collision(f, b, false);
        else
            physics_of(w.scene()).ignore_collision(b, f, false);
        EXPECT_FALSE(physics_of(w.scene()).is_ignoring(f, b));
        EXPECT_FALSE(physics_of(w.scene()).is_ignoring(b, f));
        w.seconds(1.5f);
        EXPECT_NEAR(box2.position().y, 1.0f, 0.05f) << "restored: lands";
    }
    // With itself: harmless.
    physics_of(w.scene()).ignore_collision(*box.get<Collider2D>(), *box.get<Collider2D>(), true);
    // No value is checked here; the steps only have to run after a collider was told to ignore
    // itself.
    w.frames(2);
}

TEST(Physics, DormantTriggerLeavesTheWorldAndWakingBeginsOverlapsAnew) {
    TestWorld w;
    w.registry.add<ContactProbe>();
    physics_of(w.scene()).set_gravity({0, 0});  // the box stays inside the zone
    GameObject& zone = make_box(w, "zone", {0, 0}, {4, 4}, false, true);
    GameObject& box = make_box(w, "box", {0, 0}, {1, 1});
    Collider2D& trigger = *zone.get<Collider2D>();
    w.frames(2);
    ASSERT_EQ(box.get<ContactProbe>()->triggers, 1);
    // Taken while the overlap is alive, so that the count after going dormant can be compared as
    // exactly one less.
    const std::size_t contacts = physics_of(w.scene()).contact_count();

    trigger.set_dormant(true);
    EXPECT_FALSE(trigger.has_fixture());
    EXPECT_FALSE(trigger.world_bounds());
    w.frames(5);
    EXPECT_EQ(physics_of(w.scene()).contact_count(), contacts - 1) << "a dormant trigger keeps no contact";
    EXPECT_EQ(box.get<ContactProbe>()->triggers, 1);
    trigger.set_enabled(false);  // switches while dormant are kept for the wake-up
    // The last switch leaves the collider enabled, which is why waking it below brings the fixture
    // back.
    trigger.set_enabled(true);

    trigger.set_dormant(false);
    EXPECT_TRUE(trigger.has_fixture());
    w.frames(2);
    EXPECT_EQ(box.get<ContactProbe>()->triggers, 2) << "woken over a body, the overlap begins again";
}

TEST(Physics, DormantMasslessTriggerLeavesItsBodyAsItWas) {
    TestWorld w;
    w.registry.add<ContactProbe>();
    make_box(w, "floor", {0, 0}, {20, 1}, false);
    GameObject& arm = make_box(w, "arm", {0, 3}, {1, 0.3f});
    RigidBody2D& rb = *arm.get<RigidBody2D>();
    // Off centre on purpose. The box alone would balance at its origin, so if removing or adding a
    // fixture made Box2D recompute the mass data, x would jump from 0.2 to 0 and the checks below
    // would notice.
    rb.set_center_of_mass({0.2f, 0});
    // The grip gets a collider but no body of its own; the only body here is the one on its
    // parent, the arm.
    GameObject& grip = w.make("grip", &arm);
    grip.set_active(false);
    auto& sensor = grip.add<Collider2D>();
    sensor.shape = Collider2D::Circle;
    sensor.radius = 0.3f;
    sensor.is_trigger = true;
    sensor.density = 0;
    grip.set_active(true);
    // Gravity is on, so the arm is already falling and the velocity compared below is not simply
    // zero.
    w.frames(3);
    const float mass = rb.get_mass();
    const Vec2 centre = rb.get_center_of_mass();
    const Vec2 velocity = rb.velocity();
    sensor.set_dormant(true);
    // No frame runs between the two switches, so a difference in mass, centre or velocity could
    // only come from the switching itself.
    sensor.set_dormant(false);
    EXPECT_FLOAT_EQ(rb.get_mass(), mass);
    EXPECT_NEAR(rb.get_center_of_mass().x, centre.x, 1e-6f) << "the body's own centre of mass holds";
    EXPECT_NEAR(rb.get_center_of_mass().y, centre.y, 1e-6f);
    EXPECT_NEAR(rb.velocity().x, velocity.x, 1e-5f);
    EXPECT_NEAR(rb.velocity().y, velocity.y, 1e-5f);
}

TEST(Physics, CollidersOfOneGroupNeverMeetAndGroupZeroMeetsEverything) {
    struct Case {
        const char* what;
        std::int16_t a, b;
        bool meet;
    };
    // Box2D lets equal negative groups never collide, while unequal groups fall back to the
    // ordinary layer filter. Hence -1 with -1 passes through, but -1 with -2 and -1 with 0 meet.
    const Case cases[] = {
        {"no groups", 0, 0, true},
        {"one negative group", -1, -1, false},
        {"two different groups", -1, -2, true},
        {"one side grouped", -1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorld w;
        w.registry.add<ContactProbe>();
        GameObject& floor = make_box(w, "floor", {0, 0}, {10, 1}, false);
        GameObject& box = make_box(w, "box", {0, 2}, {1, 1});
        floor.get<Collider2D>()->set_group(c.a);
        box.get<Collider2D>()->set_group(c.b);
        w.seconds(1);
        EXPECT_EQ(box.get<ContactProbe>()->begins, c.meet ? 1 : 0);
        // Checks both outcomes at once: a box that met the floor rests at 1.0, and one that did
        // not has dropped below 0.5.
        EXPECT_EQ(box.position().y > 0.5f, c.meet);
    }
    TestWorld w;
    PhysicsWorld& physics = physics_of(w.scene());
    // Groups are handed out downwards from -1. They must stay negative and distinct, since zero
    // means no group and a positive group would make its members always collide.
    EXPECT_EQ(physics.new_group(), -1);
    EXPECT_EQ(physics.new_group(), -2);
}

TEST(Physics, DisabledColliderDropsItsContactsAndLayersFilterPairs) {
    // Box2D hands the filter each pair in the order the colliders were made: a switched-off
    // collider must drop its contacts whichever side of the pair it is.
    for (const bool floor_first : {true, false}) {
        SCOPED_TRACE(floor_first ? "the floor made first" : "the floor made second");
        TestWorld w;
        w.registry.add<ContactProbe>();
        // When the floor comes second, the box is created here, before it; otherwise it is created
        // just after the floor.
        GameObject* box = floor_first ? nullptr : &make_box(w, "box", {0, 2}, {1, 1});
        GameObject& floor = make_box(w, "floor", {0, 0}, {20, 1}, false);
        if (floor_first) box = &make_box(w, "box", {0, 2}, {1, 1});
        w.seconds(1.5f);
        ASSERT_NEAR(box->position().y, 1.0f, 0.05f);
        floor.get<Collider2D>()->set_enabled(false);
        // The box has been resting and Box2D may have put it to sleep, so losing the floor must
        // also set it moving again.
        w.seconds(1);
        EXPECT_LT(box->position().y, 0) << "a disabled collider lets go of what rests on it";
    }

    TestWorld w;
    w.registry.add<ContactProbe>();
    GameObject& floor2 = make_box(w, "floor2", {0, -20}, {20, 1}, false);
    floor2.set_layer(3);
    GameObject& b2 = make_box(w, "b2", {5, -18}, {1, 1});
    b2.set_layer(4);
    physics_of(w.scene()).set_layer_collision(3, 4, false);
    // The layer table changed after both fixtures were built, so the collider is told to filter
    // its pairs again.
    b2.get<Collider2D>()->refilter();
    w.seconds(1.5f);
    // Floor2's top is at -19.5, so a box that landed would stay at -19, well above this bound.
    EXPECT_LT(b2.position().y, -21) << "layers 3 and 4 do not meet";
    EXPECT_TRUE(physics_of(w.scene()).layers_collide(3, 3));
}

TEST(Physics, HingeJointDisableEnableAndReconnect) {
    TestWorld w;
    auto fixed_point = [&](const char* name, Vec2 at) -> GameObject& {
        GameObject& o = w.make(name);
        o.set_position({at, 0});
        o.set_active(false);  // fields first, then the body is built when switched on
        o.add<RigidBody2D>().body_type = RigidBody2D::Static;
        o.set_active(true);
        return o;
    };
    GameObject& anchor = fixed_point("anchor", {0, 5});
    GameObject& anchor2 = fixed_point("anchor2", {6, 5});

    GameObject& bob = w.make("bob");
    bob.set_position({0, 4, 0});
    bob.set_active(false);
    bob.add<RigidBody2D>();
    bob.add<Collider2D>().size = {0.5f, 0.5f};
    auto& hinge = bob.add<HingeJoint2D>();
    // A local offset: the bob at (0, 4) plus (0, 1) gives (0, 5), exactly where the anchor stands,
    // so the joint starts without strain.
    hinge.anchor = {0, 1};
    hinge.connected_body = Ref<RigidBody2D>(anchor.get<RigidBody2D>());
    bob.set_active(true);
    EXPECT_TRUE(hinge.has_joint());
    w.seconds(1);
    EXPECT_NEAR(bob.position().y, 4, 0.05f) << "hangs from the anchor";

    hinge.set_enabled(false);
    EXPECT_FALSE(hinge.has_joint());
    w.seconds(0.5f);
    EXPECT_LT(bob.position().y, 3) << "falls once the joint is off";

    bob.set_position({6, 4, 0});
    // Without this the speed gained in the fall would carry over and set the bob swinging on its
    // new anchor.
    bob.get<RigidBody2D>()->set_velocity({0, 0});
    // The hinge is still off, so this only changes the target; the joint is made when it is
    // enabled. The bob at (6, 4) again puts its hinge point, (6, 5), on the anchor.
    hinge.set_connected_body(anchor2.get<RigidBody2D>());
    hinge.set_enabled(true);
    EXPECT_TRUE(hinge.has_joint());
    w.seconds(1);
    EXPECT_NEAR(bob.position().x, 6, 0.1f) << "reconnected to the other anchor";
    EXPECT_NEAR(bob.position().y, 4, 0.1f);

    w.scene().destroy(anchor2);
    w.frames(1);
    EXPECT_FALSE(hinge.has_joint()) << "a destroyed connected body takes the joint with it";
    // Box2D destroys a body's joints along with the body, so a hinge that kept its old joint
    // pointer would be caught out in these steps.
    w.seconds(0.5f);
}

TEST(Physics, MassCentreOfMassVelocityAndForce) {
    TestWorld w;
    physics_of(w.scene()).set_gravity({0, 0});
    GameObject& o = w.make("o");
    o.set_active(false);
    auto& rb = o.add<RigidBody2D>();
    o.add<Collider2D>().size = {1, 1};
    o.set_active(true);
    EXPECT_NEAR(rb.get_mass(), 1.0f, 1e-4) << "density 1, one square unit";
    rb.set_mass(2);
    EXPECT_NEAR(rb.get_mass(), 2.0f, 1e-4);
    rb.set_center_of_mass({0.25f, 0});
    EXPECT_NEAR(rb.get_center_of_mass().x, 0.25f, 1e-5);
    // The first 1/60 s frame is shorter than a step, so the force has to wait until the second
    // frame to act.
    rb.add_force({100, 0});  // one step: dv = F/m * dt = 100 / 2 * 0.02 = 1
    w.frames(2);             // 2 frames of 1/60 s hold one 0.02 s step
    EXPECT_NEAR(rb.velocity().x, 1.0f, 1e-3);
    // Five frames in all make 0.083 s, or four steps. A force that stayed on would have brought
    // the speed to 4 by now.
    w.frames(3);
    EXPECT_NEAR(rb.velocity().x, 1.0f, 1e-3) << "the force acted over one step only";
    o.set_position({-5, 2, 0});
    // This is the body's origin, not its centre of mass, which lies 0.25 further right at -4.75.
    EXPECT_NEAR(rb.position().x, -5, 1e-5) << "moving the object moves its body";
}

TEST(Physics, BadShapesAreRefusedWithoutAborting) {
    TestWorld w;
    for (auto setup : std::vector<std::function<void(Collider2D&)>>{
             [](Collider2D& c) {
                 c.size = {0, 1};
             },
             [](Collider2D& c) {
                 c.shape = Collider2D::Circle;
                 c.radius = -1;
             },
             [](Collider2D& c) {
                 c.shape = Collider2D::Polygon;
                 // Flat x, y pairs: the three points (0,0), (1,0) and (2,0) lie on one line and
                 // enclose no area.
                 c.points_flat = {0, 0, 1, 0, 2, 0};
             },
             [](Collider2D& c) {
                 c.shape = Collider2D::Polygon;
                 // Four numbers make only two points, one short of a polygon.
                 c.points_flat = {0, 0, 1, 0};
             },
             [](Collider2D& c) { c.density = std::nanf(""); },
         }) {
        GameObject& o = w.make("bad");
        o.set_active(false);
        o.add<RigidBody2D>();
        Collider2D& c = o.add<Collider2D>();
        setup(c);
        std::string error;
        EXPECT_FALSE(c.validate(error));
        EXPECT_FALSE(error.empty());
        // Box2D asserts on degenerate polygons, so the bad shape has to be turned away before it
        // gets there; the object stays in the world with a body but no fixture.
        o.set_active(true);
        EXPECT_FALSE(c.has_fixture());
    }
    w.frames(3);
}

// A speed far beyond anything a game sets, on a body hinged to another, overflows the solver
// within a few steps. The step puts such bodies back where they last were, at rest, says so
// once per body, and the world stays finite.
TEST(Physics, BodiesThatGoNonFiniteArePutBackAtRest) {
    TestWorld w;
    w.registry.add<ContactProbe>();
    make_box(w, "ground", {0, -2}, {40, 1}, false);
    GameObject& a = make_box(w, "a", {0, 2}, {1, 1});
    GameObject& b = make_box(w, "b", {1, 2}, {1, 1});
    // The helper has already switched b on, so it goes off again to let the hinge be configured
    // before its joint is built.
    b.set_active(false);
    auto& hinge = b.add<HingeJoint2D>();
    hinge.connected_body = Ref<RigidBody2D>(a.get<RigidBody2D>());
    // Half a unit left of b's centre at x 1 is x 0.5, the edge where the two boxes touch.
    hinge.anchor = {-0.5f, 0};
    b.set_active(true);
    w.frames(3);
    // Still finite, as a float reaches about 3.4e38, but doubling or squaring it overflows to
    // infinity.
    a.get<RigidBody2D>()->set_velocity({3e38f, 3e38f});
    for (int i = 0; i < 30; ++i) {
        // Checked after each single frame, so a bad value that lasts only briefly is not missed.
        w.frames(1);
        for (GameObject* o : {&a, &b}) {
            const Vec3 p = o->position();
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << o->name() << " frame " << i;
            ASSERT_TRUE(std::isfinite(o->get<RigidBody2D>()->velocity().x)) << o->name();
        }
    }
    int lines = 0;
    // Each matching line adds 1, the comparison being a bool. With two hinged bodies, one line per
    // body allows at most two.
    for (const std::string& l : w.app->log_lines()) lines += l.find("non-finite") != std::string::npos;
    EXPECT_GE(lines, 1);
    EXPECT_LE(lines, 2) << "once per body, however often it happens";
    EXPECT_LT(std::fabs(a.position().x), 100.0f);
}
