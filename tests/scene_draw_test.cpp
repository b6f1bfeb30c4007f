// Drawing a scene: each kind of renderer collected in creation order, what is not shown left
// out, and trails and particles moved only by their own step, never by collecting.
#include "platform/app/scene_draw.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "platform/services/rendering.hpp"
#include "test_support.hpp"

using namespace ragbrawl;

namespace {

// Returns the component so that a test can hand it on at once, as the first test does to
// remove_component.
SpriteRenderer& sprite(GameObject& o, Color color, int order = 0) {
    auto& s = o.add<SpriteRenderer>();
    s.color = color;
    s.order = order;
    return s;
}

// Settings must come before play(), which emits the burst at once: a count set afterwards would
// not affect it. The lifetime of 5 outlasts the short steps the callers take, so the number of
// particles stays at count.
ParticleSystem& burst(GameObject& o, Color color, int count) {
    auto& ps = o.add<ParticleSystem>();
    ps.color = color;
    ps.burst_count = count;
    ps.start_speed = 3;
    ps.lifetime = 5;
    ps.play();
    return ps;
}

std::vector<Color> colors(const std::vector<DrawSprite>& sprites) {
    std::vector<Color> out;
    for (const DrawSprite& s : sprites) out.push_back(s.color);
    return out;
}

// Alpha is replaced by 1 so that a particle compares equal to the opaque constants below, whatever
// its own alpha is at that moment.
std::vector<Color> colors(const std::vector<DrawParticle>& particles) {
    std::vector<Color> out;
    for (const DrawParticle& p : particles) out.push_back({p.color.r, p.color.g, p.color.b, 1});
    return out;
}

constexpr Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1}, kGrey{0.5f, 0.5f, 0.5f, 1};

}  // namespace

TEST(SceneDraw, EachKindKeepsCreationOrderAndLeavesOutWhatIsNotShown) {
    TestWorld w;
    GameObject& off_camera = w.make("off_camera");
    // The three cameras have different sizes, so the checked half height tells which was picked: 3
    // would mean the inactive one counted, 11 that a later one won.
    off_camera.add<Camera>().orthographic_size = 3;
    off_camera.set_active(false);
    sprite(w.make("a"), kRed);
    burst(w.make("fx_a"), kRed, 3);
    w.make("camera").add<Camera>().orthographic_size = 7;
    w.make("second_camera").add<Camera>().orthographic_size = 11;
    sprite(w.make("b"), kGreen);
    GameObject& hidden = w.make("hidden");
    sprite(hidden, kGrey);
    burst(hidden, kGrey, 4);
    hidden.set_active(false);
    GameObject& going = w.make("going");
    w.scene().remove_component(sprite(going, kGrey));  // removed at the end of the frame
    burst(w.make("fx_b"), kBlue, 2);
    sprite(w.make("under"), kBlue, -1);

    DrawList list;
    collect_draw_list(w.scene(), 1, 1280, 720, list);
    EXPECT_EQ(list.view_half_height, 7) << "the first camera on an active object";
    EXPECT_EQ(colors(list.sprites), (std::vector<Color>{kBlue, kRed, kGreen})) << "by order, then creation";
    EXPECT_EQ(colors(list.particles), (std::vector<Color>{kRed, kRed, kRed, kBlue, kBlue}));

    // Switched on again and added later: it joins its kind where it was created / at the end.
    hidden.set_active(true);
    // Order -1 puts it ahead of the sprites of order 0, but behind "under", which has the same
    // order and was created earlier.
    sprite(w.make("late"), kGreen, -1);
    w.frames(1);
    collect_draw_list(w.scene(), 1, 1280, 720, list);
    EXPECT_EQ(colors(list.sprites), (std::vector<Color>{kBlue, kGreen, kRed, kGreen, kGrey}));
    // 3 red, 4 grey and 2 blue: the emitter that was switched off kept the particles it had
    // emitted.
    EXPECT_EQ(list.particles.size(), 9u);
}

TEST(SceneDraw, CollectingMovesNothingAndEffectsAdvanceInTheirOwnStep) {
    TestWorld w;
    burst(w.make("fx"), kRed, 6);
    GameObject& blade = w.make("blade");
    // A trail time of 1 is longer than the two steps of 0.1 together, so neither point has expired
    // when the trail is collected.
    blade.add<TrailRenderer>().time = 1;
    advance_effects(w.scene(), 1, 0.1f);
    // Moving between two steps gives the trail a point at each place. The expected list has the
    // newest point first.
    blade.set_position({1, 0, 0});
    advance_effects(w.scene(), 1, 0.1f);

    DrawList first, again;
    collect_draw_list(w.scene(), 1, 1280, 720, first);
    collect_draw_list(w.scene(), 1, 1280, 720, again);
    // The sizes are asserted, not just expected, because the lines below index into these lists.
    ASSERT_EQ(first.particles.size(), 6u);
    ASSERT_EQ(first.trails.size(), 1u);
    EXPECT_EQ(first.trails[0].points, (std::vector<Vec2>{{1, 0}, {0, 0}}));
    EXPECT_EQ(again.trails[0].points, first.trails[0].points);
    for (std::size_t i = 0; i < first.particles.size(); ++i) {
        EXPECT_EQ(again.particles[i].center, first.particles[i].center) << "particle " << i;
        EXPECT_EQ(again.particles[i].color.a, first.particles[i].color.a) << "particle " << i;
    }

    advance_effects(w.scene(), 1, 0.1f);
    DrawList later;
    collect_draw_list(w.scene(), 1, 1280, 720, later);
    ASSERT_EQ(later.particles.size(), 6u);
    for (std::size_t i = 0; i < later.particles.size(); ++i)
        EXPECT_NE(later.particles[i].center, first.particles[i].center) << "particle " << i;
}

TEST(SceneDraw, AnEmitterTakesItsParticleStorageAtItsFirstBurstOnly) {
    TestWorld w;
    auto& ps = w.make("fx").add<ParticleSystem>();
    ps.burst_count = 0;
    ps.play();
    EXPECT_EQ(ps.storage_bytes(), 0u) << "an emitter that never emitted holds nothing";
    ps.burst_count = 20;
    ps.play();
    // Measured after a burst of only 20, yet it must still hold after bursts of kMaxParticles. The
    // first burst therefore has to take room for the cap, not for its own count.
    const std::size_t taken = ps.storage_bytes();
    EXPECT_GT(taken, 0u);
    // Bursts up to the cap, dying out and coming again, reuse what was taken.
    ps.burst_count = ParticleSystem::kMaxParticles;
    for (int round = 0; round < 3; ++round) {
        ps.play();
        EXPECT_EQ(ps.live_particles(), ParticleSystem::kMaxParticles);
        advance_effects(w.scene(), 1, 10.0f);  // past every lifetime
        EXPECT_EQ(ps.live_particles(), 0);
    }
    EXPECT_EQ(ps.storage_bytes(), taken);
}
