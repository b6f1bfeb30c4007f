// Camera: the follow camera's zoom and follow per fixed step, its failure cases, and the
// two-player midpoint target.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "camera/camera_conn.hpp"
#include "camera/multiplayer_cam_target.hpp"
#include "test_support.hpp"

using namespace ragbrawl;

namespace {

constexpr float kStep = App::kFixedStep;  // frames of exactly one fixed step each

struct Rig {
    Camera_Conn* conn;
    Camera* cam;
    GameObject* cam_obj;
    GameObject* target;
    std::vector<RigidBody2D*> bodies;
};

// A camera at (0, 0, -10) following a marker at (10, 5, 3), tracking two free bodies that keep
// the given velocities (no gravity, no damping).
Rig make_rig(TestWorld& w, Vec2 v0, Vec2 v1, float speed_x, float size) {
    physics_of(w.scene()).set_gravity({0, 0});
    GameObject& cam_obj = w.make("camera");
    cam_obj.set_position({0, 0, -10});
    Camera& cam = cam_obj.add<Camera>();
    cam.orthographic_size = size;
    GameObject& target = w.make("target");
    target.set_position({10, 5, 3});
    std::vector<RigidBody2D*> bodies;
    for (Vec2 v : {v0, v1}) {
        GameObject& b = w.make("body " + std::to_string(bodies.size()));
        b.set_position({static_cast<float>(bodies.size()) * 50, -30, 0});
        RigidBody2D& rb = b.add<RigidBody2D>();
        rb.set_velocity(v);
        bodies.push_back(&rb);
    }
    Camera_Conn& cc = cam_obj.add<Camera_Conn>();
    cc.cam = &cam;
    cc.camTran = &cam_obj;
    cc.targetTran = &target;
    cc.rigi = {bodies[0], bodies[1]};
    cc.speed_X = speed_x;
    return {&cc, &cam, &cam_obj, &target, bodies};
}

}  // namespace

TEST(FollowCamera, SceneDataNamesInDeclaredOrder) {
    struct Case {
        const char* type;
        std::vector<std::string> fields;
    };
    TestWorld w;
    for (const Case& c :
         {Case{"Camera_Conn", {"cam", "camTran", "targetTran", "rigi", "velo", "speed", "targeting_speed", "speed_X"}},
          Case{"Multiplayer_Cam_Target", {"this_Tran", "tran_0", "tran_1", "v_This", "v_0", "v_1"}}}) {
        const ComponentType* t = w.registry.find(c.type);
        ASSERT_NE(t, nullptr) << c.type;
        std::unique_ptr<Component> probe = t->create();
        std::vector<std::string> names;
        for (const Field& s : t->fields_of(*probe)) names.push_back(s.name);
        EXPECT_EQ(names, c.fields) << c.type;
    }
}

// One fixed step: the zoom speed is |vx * vy / 4.5| of the two bodies' average velocity, the
// follow rate 0.92 * speed_X / 2 + 0.08 * speed, the camera eases toward the target's x and y by
// dt * rate keeping its depth, and the size eases toward speed * speed_X by dt / 7 within 9..18.
TEST(FollowCamera, OneStepOfFollowAndZoom) {
    struct Case {
        const char* name;
        Vec2 v0, v1;
        float speed_x, size_before;
        float speed, targeting, size_after;
    };
    const Case cases[] = {
        {"at rest", {0, 0}, {0, 0}, 2, 12, 0, 0.92f, 12 - 12 * (0.02f / 7)},
        {"diagonal", {18, 0}, {0, 18}, 1, 12, 18, 0.92f * 0.5f + 0.08f * 18, 12 + 6 * (0.02f / 7)},
        {"mirrored diagonal", {-9, 9}, {-9, 9}, 1, 12, 18, 0.92f * 0.5f + 0.08f * 18, 12 + 6 * (0.02f / 7)},
        {"straight sideways", {30, 0}, {30, 0}, 1, 12, 0, 0.46f, 12 - 12 * (0.02f / 7)},
        {"straight up", {0, -40}, {0, -20}, 1, 12, 0, 0.46f, 12 - 12 * (0.02f / 7)},
        {"clamped high", {20, 20}, {20, 20}, 3, 17.9f, 400 / 4.5f, 0.92f * 1.5f + 0.08f * (400 / 4.5f), 18},
        {"clamped low", {0, 0}, {0, 0}, 1, 5, 0, 0.46f, 9},
        {"pulled down into range", {9, 9}, {9, 9}, 1, 30, 18, 0.92f * 0.5f + 0.08f * 18, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        Rig r = make_rig(w, c.v0, c.v1, c.speed_x, c.size_before);
        w.frames(1, kStep);
        const Vec2 avg = (c.v0 + c.v1) / 2;
        EXPECT_NEAR(r.conn->velo.x, avg.x, 1e-5);
        EXPECT_NEAR(r.conn->velo.y, avg.y, 1e-5);
        EXPECT_NEAR(r.conn->speed, c.speed, 1e-3);
        EXPECT_NEAR(r.conn->targeting_speed, c.targeting, 1e-4);
        const float f = kStep * c.targeting;
        const Vec3 p = r.cam_obj->position();
        EXPECT_NEAR(p.x, 10 * f, 1e-5);
        EXPECT_NEAR(p.y, 5 * f, 1e-5);
        EXPECT_EQ(p.z, -10);
        EXPECT_NEAR(r.cam->orthographic_size, c.size_after, 1e-4);
    }
}

// Over time the camera settles on the target and the size on its target, never leaving 9..18.
TEST(FollowCamera, SettlesOnTargetAndSize) {
    struct Case {
        Vec2 v;
        float start_size, end_size;
    };
    for (const Case& c : {Case{{9, 9}, 10, 18}, Case{{0, 0}, 17, 9}, Case{{-6, 6}, 10, 8}}) {
        SCOPED_TRACE("start size " + std::to_string(c.start_size));
        TestWorld w;
        Rig r = make_rig(w, c.v, c.v, 1, c.start_size);
        for (int k = 0; k < 3000; ++k) {  // 60 s
            w.frames(1, kStep);
            ASSERT_GE(r.cam->orthographic_size, 9.0f);
            ASSERT_LE(r.cam->orthographic_size, 18.0f);
        }
        EXPECT_NEAR(r.cam->orthographic_size, std::max(c.end_size, 9.0f), 0.01);
        EXPECT_NEAR(r.cam_obj->position().x, 10, 1e-3);
        EXPECT_NEAR(r.cam_obj->position().y, 5, 1e-3);
        EXPECT_EQ(r.cam_obj->position().z, -10);
    }
}

// The follow is a fixed-step behaviour: slow motion slows it, a pause stops it.
TEST(FollowCamera, RunsOnScaledFixedSteps) {
    TestWorld w;
    Rig r = make_rig(w, {9, 9}, {9, 9}, 1, 12);
    w.app->set_time_scale(0);
    w.frames(30, kStep);
    EXPECT_EQ(r.cam_obj->position(), Vec3(0, 0, -10));
    EXPECT_EQ(r.cam->orthographic_size, 12);
    w.app->set_time_scale(0.5f);
    w.frames(2, kStep);  // one fixed step
    EXPECT_NEAR(r.cam_obj->position().x, 10 * kStep * 1.9f, 1e-5);
}

// Missing pieces: fewer than two bodies stops the whole step; without the camera object or the
// target nothing moves or zooms; without the camera it still moves.
TEST(FollowCamera, MissingReferences) {
    struct Case {
        const char* name;
        bool one_body, no_cam_obj, no_target, no_cam;
        bool moves, zooms;
    };
    const Case cases[] = {
        {"one body", true, false, false, false, false, false},
        {"no camera object", false, true, false, false, false, false},
        {"no target", false, false, true, false, false, false},
        {"no camera", false, false, false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        Rig r = make_rig(w, {9, 9}, {9, 9}, 1, 12);
        if (c.one_body) r.conn->rigi.pop_back();
        if (c.no_cam_obj) r.conn->camTran = ObjRef();
        if (c.no_target) r.conn->targetTran = ObjRef();
        if (c.no_cam) r.conn->cam = Ref<Camera>();
        w.frames(5, kStep);
        EXPECT_EQ(r.cam_obj->position() != Vec3(0, 0, -10), c.moves);
        EXPECT_EQ(r.cam->orthographic_size != 12, c.zooms);
        EXPECT_EQ(r.conn->speed, c.one_body ? 0 : 18);
    }
}

// The midpoint target sits halfway between its two objects, always at depth 0, and follows them
// every frame.
TEST(MidpointTarget, KeepsTheMidpointAtDepthZero) {
    TestWorld w;
    GameObject& a = w.make("p0");
    GameObject& b = w.make("p1");
    a.set_position({0, 0, 5});
    b.set_position({4, 2, -5});
    GameObject& mid = w.make("cam_target");
    mid.set_position({7, 7, 7});
    Multiplayer_Cam_Target& t = mid.add<Multiplayer_Cam_Target>();
    t.this_Tran = &mid;
    t.tran_0 = &a;
    t.tran_1 = &b;
    w.frames(1);
    EXPECT_EQ(mid.position(), Vec3(2, 1, 0));
    EXPECT_EQ(t.v_0, Vec2(0, 0));
    EXPECT_EQ(t.v_1, Vec2(4, 2));
    EXPECT_EQ(t.v_This, Vec2(2, 1));
    b.set_position({-8, 10, 1});
    w.frames(1);
    EXPECT_EQ(mid.position(), Vec3(-4, 5, 0));
}

TEST(MidpointTarget, DoesNotMoveWithoutItsObjects) {
    for (int missing = 0; missing < 3; ++missing) {
        SCOPED_TRACE("missing " + std::to_string(missing));
        TestWorld w;
        GameObject& a = w.make("p0");
        GameObject& b = w.make("p1");
        b.set_position({4, 2, 0});
        GameObject& mid = w.make("cam_target");
        mid.set_position({7, 7, 7});
        Multiplayer_Cam_Target& t = mid.add<Multiplayer_Cam_Target>();
        t.this_Tran = missing == 0 ? ObjRef() : ObjRef(&mid);
        t.tran_0 = missing == 1 ? ObjRef() : ObjRef(&a);
        t.tran_1 = missing == 2 ? ObjRef() : ObjRef(&b);
        w.frames(3);
        EXPECT_EQ(mid.position(), Vec3(7, 7, 7));
    }
}
