// Over many autopiloted crowd fights, in every arena the runs take in turn, no living part (or
// weapon, or coin) may pass through a static collider, get under one or stay inside one: what
// the fight's physics settings (the time-of-impact pass, the floor's thickness) must keep true.
// Checked after every fixed step, along the path each body's centre took in that step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "main/autopilot.hpp"
#include "main/crowd.hpp"
#include "test_support.hpp"

using namespace ragbrawl;

namespace {

constexpr int kSeeds = 20;
constexpr float kSeconds = 60;
constexpr int kAddedBots = 8;  // with the scene's own bot and the spawns: a crowd that piles up
// How deep a centre may sit inside a static collider's box before it counts as inside. A
// part's centre is at least its half thickness (0.1 m and more) out while it only rests on or
// presses into the box; deeper means it went through the surface.
constexpr float kInside = 0.1f;
// A part may sink into a surface for a few steps before the solver pushes it out (at most 0.2 m
// a step), and a heap may press one in for a while; one still that deep after a second is stuck
// inside.
constexpr int kStepsInside = 50;
// Box2D moves a body at most 2 m a step; more is code placing it (a spawn), not motion.
constexpr float kMaxStepTravel = 2.05f;

struct Box {
    Vec2 min, max;              // shrunk by kInside (or to a line, for thin colliders)
    Vec2 outer_min, outer_max;  // the collider's own box
    std::string path;
};

// The static solid boxes of the scene, shrunk by kInside.
std::vector<Box> static_solids(Scene& scene) {
    std::vector<Box> out;
    scene.for_each<Collider2D>([&](Collider2D& c) {
        if (c.is_trigger || !c.effective()) return;
        const RigidBody2D* body = c.attached_body();
        if (body && body->body_type != RigidBody2D::Static) return;
        if (const auto b = c.world_bounds()) {
            const Vec2 half = (b->max - b->min) * 0.5f;
            const Vec2 in{std::min(kInside, half.x), std::min(kInside, half.y)};
            out.push_back({b->min + in, b->max - in, b->min, b->max, c.object().path()});
        }
    });
    return out;
}

bool contains(const Box& box, Vec2 p) {
    return p.x > box.min.x && p.x < box.max.x && p.y > box.min.y && p.y < box.max.y;
}

// How far inside the box's own surface (before shrinking) a centre is.
float depth(const Box& box, Vec2 p) {
    return kInside + std::min({p.x - box.min.x, box.max.x - p.x, p.y - box.min.y, box.max.y - p.y});
}

// Whether the segment a -> b meets the box (slab test).
bool segment_meets(Vec2 a, Vec2 b, const Box& box) {
    float t0 = 0, t1 = 1;
    const float from[2] = {a.x, a.y}, d[2] = {b.x - a.x, b.y - a.y};
    const float lo[2] = {box.min.x, box.min.y}, hi[2] = {box.max.x, box.max.y};
    for (int k = 0; k < 2; ++k) {
        if (d[k] == 0) {
            if (from[k] < lo[k] || from[k] > hi[k]) return false;
            continue;
        }
        float ta = (lo[k] - from[k]) / d[k], tb = (hi[k] - from[k]) / d[k];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    return true;
}

// Whether a step took a centre from beyond one side of the box to beyond the opposite side,
// through it.
bool crossed(const Box& box, Vec2 a, Vec2 b) {
    const Vec2 lo = box.outer_min, hi = box.outer_max;
    const bool across_x = (a.x < lo.x && b.x > hi.x) || (a.x > hi.x && b.x < lo.x);
    const bool across_y = (a.y < lo.y && b.y > hi.y) || (a.y > hi.y && b.y < lo.y);
    return (across_x || across_y) && segment_meets(a, b, box);
}

// The dynamic bodies with a solid collider that takes part in contacts now, once each.
void solid_bodies(Scene& scene, std::vector<RigidBody2D*>& out) {
    out.clear();
    scene.for_each<Collider2D>([&](Collider2D& c) {
        RigidBody2D* rb = c.attached_body();
        if (!rb || rb->body_type != RigidBody2D::Dynamic || c.is_trigger || !c.effective() || !c.has_fixture()) return;
        out.push_back(rb);
    });
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

class FightTunnelling : public ::testing::TestWithParam<std::uint32_t> {};

}  // namespace

TEST_P(FightTunnelling, NoPartEndsInsideUnderOrThroughTheArena) {
    const std::uint32_t seed = GetParam();
    TestWorld w(seed);
    w.load_game_scene(0);
    ASSERT_EQ(add_crowd(w.scene(), kAddedBots), kAddedBots);

    struct Track {
        Vec2 at;
        Vec2 outside;    // where the centre last was outside every box
        int inside = 0;  // consecutive steps with the centre inside a box
    };
    std::unordered_map<RigidBody2D*, Track> last;
    std::vector<Box> solids;
    std::uint64_t loads = ~0ull, steps = 0, checked = 0;
    int longest_inside = 0;
    float deepest = 0;
    std::vector<std::string> faults;
    std::vector<RigidBody2D*> bodies;
    auto fault = [&](const RigidBody2D& rb, Vec2 from, Vec2 to, const Box& box, const char* what) {
        if (faults.size() < 5)
            faults.push_back("step " + std::to_string(steps) + ": '" + rb.object().path() + "' " + what + " '" +
                             box.path + "', from (" + std::to_string(from.x) + ", " + std::to_string(from.y) +
                             ") to (" + std::to_string(to.x) + ", " + std::to_string(to.y) + ")");
    };
    w.app->set_fixed_step_observer([&](bool begin) {
        if (begin) return;
        ++steps;
        Scene& scene = w.scene();
        if (w.app->scene_loads() != loads) {  // a run ended and the fight started again
            loads = w.app->scene_loads();
            last.clear();
        }
        solids = static_solids(scene);  // each run's arena is switched on as it starts
        solid_bodies(scene, bodies);
        std::erase_if(last, [&](const auto& e) { return !std::binary_search(bodies.begin(), bodies.end(), e.first); });
        for (RigidBody2D* rb : bodies) {
            const Vec2 now = rb->position();
            auto [it, fresh] = last.try_emplace(rb, Track{now, now});
            Track& t = it->second;
            const Vec2 before = t.at, d = now - before;
            t.at = now;
            if (fresh || d.x * d.x + d.y * d.y > kMaxStepTravel * kMaxStepTravel) {
                t.inside = 0;
                continue;
            }
            ++checked;
            bool inside_any = false;
            for (const Box& box : solids) {
                const bool is_in = contains(box, now);
                inside_any = inside_any || is_in;
                if (is_in) deepest = std::max(deepest, depth(box, now));
                if (crossed(box, before, now)) fault(*rb, before, now, box, "passed through");
                // Under the box, having come in through its top: a part that fell past the edge
                // and swings under is not a fault.
                const Vec2 lo = box.outer_min, hi = box.outer_max;
                const bool under = now.x > lo.x && now.x < hi.x && now.y < lo.y;
                if (under && t.outside.y > hi.y && t.outside.x > lo.x && t.outside.x < hi.x)
                    fault(*rb, t.outside, now, box, "went under");
            }
            if (!inside_any) t.outside = now;
            t.inside = inside_any ? t.inside + 1 : 0;
            longest_inside = std::max(longest_inside, t.inside);
            if (t.inside == kStepsInside)
                for (const Box& box : solids)
                    if (contains(box, now)) fault(*rb, before, now, box, "stays inside");
        }
    });
    Autopilot pilot;
    for (std::uint64_t f = 0; f < static_cast<std::uint64_t>(kSeconds * 60); ++f) {
        pilot.drive(w.scene(), f, w.input);
        w.frames(1);
    }
    w.app->set_fixed_step_observer({});
    std::printf(
        "seed %u: %llu steps (%llu with the time-of-impact pass), %llu body steps checked, longest stay deeper than "
        "%.2f m: %d steps, deepest %.2f m\n",
        seed, static_cast<unsigned long long>(steps),
        static_cast<unsigned long long>(physics_of(w.scene()).continuous_steps()),
        static_cast<unsigned long long>(checked), kInside, longest_inside, deepest);
    EXPECT_GT(checked, 80000u) << "the fight had few moving parts to check";
    for (const std::string& f : faults) ADD_FAILURE() << "seed " << seed << ", " << f;
}

// Where the pass is skipped, a part whipped up to Box2D's cap within a step travels up to 2 m
// before the solver sees it, and is pushed out by the nearest face: every static collider of
// every arena must be 2 m thick or more for it to come back out the side it went in.
TEST(FightArenas, EveryStaticColliderIsTwoMetresThick) {
    for (const int runs : {0, 1, 2}) {  // the arena in turn: the scene's own, the quarry, the rooftops
        SCOPED_TRACE("runs ended: " + std::to_string(runs));
        TestWorld w(1);
        ASSERT_TRUE(w.app->device_settings().set("runs", runs));
        w.load_game_scene(0);
        w.frames(2);
        const std::vector<Box> solids = static_solids(w.scene());
        EXPECT_GE(solids.size(), runs == 0 ? 1u : 4u);
        for (const Box& b : solids) {
            const Vec2 size = b.outer_max - b.outer_min;
            EXPECT_GE(std::min(size.x, size.y), 2.0f - 1e-4f)
                << "'" << b.path << "' is " << size.x << " x " << size.y << " m";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, FightTunnelling, ::testing::Range(1u, 1u + kSeeds),
                         [](const ::testing::TestParamInfo<std::uint32_t>& p) {
                             return "seed_" + std::to_string(p.param);
                         });
