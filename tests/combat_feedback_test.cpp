// Hit feedback and time: the hit flash's fade and self-removal, the shared hit-sound player, and
// slow motion with pause, driven through real frames and delayed calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "combat/body_hit_audio.hpp"
#include "combat/body_hit_color.hpp"
#include "combat/slow_mo.hpp"
#include "combat/weapon.hpp"
#include "fighters/stats.hpp"
#include "fighters_test_helpers.hpp"
#include "test_support.hpp"

using namespace ragbrawl;

using fighters_test::staged;

namespace {

constexpr float kStep = 0.02f;
constexpr Color kBasic{0.2f, 0.4f, 0.6f, 1};
constexpr Color kBlood{1, 0, 0, 1};

// A figure root with full hit points 100 and one part with a sprite.
struct Flashing {
    TestWorld w;
    Stats* stats = nullptr;
    GameObject* part;
    SpriteRenderer* sprite;

    explicit Flashing(bool with_sprite = true, bool with_stats = true) {
        GameObject& root = staged(w.scene(), "fig");
        if (with_stats) {
            stats = &root.add<Stats>();
            stats->hp = 100;
            stats->headObj = &root;
        }
        part = &w.make("arm", &root);
        sprite = with_sprite ? &part->add<SpriteRenderer>() : nullptr;
        if (sprite) sprite->color = kBasic;
        root.set_active(true);
        w.frames(1, kStep);  // capacities taken
    }
    // A new flash as Weapon adds one, with the figure at `hp` when it starts.
    Ref<Body_Hit_Color> hit(float hp) {
        if (stats) stats->hp = hp;
        Body_Hit_Color& c = part->add<Body_Hit_Color>();
        c.blood_Color = kBlood;
        return &c;
    }
    double now() { return w.scene().game_time(); }
    void run_until(double t) {
        for (int i = 0; now() < t - 1e-6 && i < 100000; ++i) w.frames(1, kStep);  // bounded: a pause stops time
    }
};

}  // namespace

TEST(BodyHitColor, FadesInForASecondThenBackForTheHpRatio) {
    struct Case {
        const char* name;
        float hp;
        float ratio;
    };
    const std::vector<Case> cases{
        {"half hit points", 50, 0.5f},
        {"full hit points", 100, 1},
        {"above full", 150, 1.5f},
        {"dead keeps the tint", -20, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Flashing f;
        const double t0 = f.now();
        Ref<Body_Hit_Color> flash = f.hit(c.hp);
        EXPECT_EQ(flash->basic_Color, kBasic);  // captured inside the add
        EXPECT_EQ(flash->q, 0);

        f.run_until(t0 + 0.96);
        EXPECT_EQ(flash->q, 1);
        EXPECT_FLOAT_EQ(flash->flash_Time, 1);
        EXPECT_FLOAT_EQ(flash->hp_Ratio, c.ratio);
        // Exponential approach: roughly an eighth of the way is still missing after 1 s.
        const float missing = (1 - f.sprite->color.r) / (1 - kBasic.r);
        EXPECT_GT(missing, 0.1f);
        EXPECT_LT(missing, 0.2f);
        // Every frame since the add took 2 x dt of the way that was left.
        const double frames = std::round((f.now() - t0) / kStep);
        EXPECT_NEAR(missing, std::pow(1 - 2 * kStep, frames), 1e-3);
        EXPECT_GT(f.sprite->color.r, kBasic.r);
        EXPECT_LT(f.sprite->color.g, kBasic.g);

        f.run_until(t0 + 1.06);
        if (c.ratio > 0) {
            EXPECT_EQ(flash->q, 2);
            f.run_until(t0 + 1.0 + c.ratio - 0.02);
            ASSERT_NE(flash.get(), nullptr);
            EXPECT_EQ(flash->q, 2);
            f.run_until(t0 + 1.0 + c.ratio + 0.1);
        }
        EXPECT_EQ(flash.get(), nullptr);
        EXPECT_EQ(f.part->get<Body_Hit_Color>(), nullptr);
        const Color left = f.sprite->color;
        f.w.frames(10, kStep);
        EXPECT_EQ(f.sprite->color, left);  // nothing fades after removal
        if (c.ratio == 0) {
            EXPECT_GT(left.r, 0.85f);
        }
        if (c.ratio == 1) {
            EXPECT_LT(std::fabs(left.r - kBasic.r), 0.15f * (1 - kBasic.r));  // close to 90 % back
        }
    }
}

TEST(BodyHitColor, FadeEndRemovesTheOldestFlashOnThePart) {
    struct Case {
        const char* name;
        float first_hp, second_hp;
        bool second_outlives_its_end;  // its Fade_End removed the first; it stays with q = 0
    };
    const std::vector<Case> cases{
        {"80 then 60: each removes itself", 80, 60, false},
        {"90 then 50: the second's end removes the first", 90, 50, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Flashing f;
        const double t0 = f.now();
        Ref<Body_Hit_Color> first = f.hit(c.first_hp);
        f.run_until(t0 + 0.3);
        const Color tinted = f.sprite->color;
        const double t1 = f.now();
        Ref<Body_Hit_Color> second = f.hit(c.second_hp);
        EXPECT_EQ(second->basic_Color, tinted);  // the partly tinted colour, not the sprite's own
        EXPECT_NE(tinted, kBasic);

        // Each end comes 1 s + its ratio after its start (which follows the add by a frame); the
        // two ends are 0.1 s apart, so halfway between them exactly one has run.
        const double end_first = t0 + 1 + c.first_hp / 100;
        const double end_second = t1 + 1 + c.second_hp / 100;
        f.run_until(std::min(end_first, end_second) + 0.05);
        EXPECT_EQ(first.get(), nullptr);  // whichever end came first removed the oldest flash
        ASSERT_NE(second.get(), nullptr);
        EXPECT_EQ(second->q, c.second_outlives_its_end ? 0 : 2);
        f.run_until(std::max(end_first, end_second) + 0.1);
        EXPECT_EQ(second.get() != nullptr, c.second_outlives_its_end);
        f.run_until(t0 + 3);
        EXPECT_EQ(second.get() != nullptr, c.second_outlives_its_end);
        if (second.get()) {
            const Color stays = f.sprite->color;
            f.w.frames(5, kStep);
            EXPECT_EQ(f.sprite->color, stays);  // q = 0 does nothing
        }
    }
}

TEST(BodyHitColor, WithoutASpriteItStillRunsItsCourse) {
    Flashing f(/*with_sprite=*/false);
    const double t0 = f.now();
    Ref<Body_Hit_Color> flash = f.hit(100);
    f.run_until(t0 + 1.5);
    ASSERT_NE(flash.get(), nullptr);
    EXPECT_EQ(flash->q, 2);
    f.run_until(t0 + 2.1);
    EXPECT_EQ(flash.get(), nullptr);
}

TEST(BodyHitColor, WithoutStatsOnTheParentItKeepsFadingIn) {
    Flashing f(true, /*with_stats=*/false);
    const double t0 = f.now();
    Ref<Body_Hit_Color> flash = f.hit(0);
    f.run_until(t0 + 4);
    ASSERT_NE(flash.get(), nullptr);
    EXPECT_EQ(flash->q, 1);
    EXPECT_NEAR(f.sprite->color.r, 1, 1e-3f);
}

TEST(BodyHitColor, PausedGameFreezesTheFade) {
    Flashing f;
    Ref<Body_Hit_Color> flash = f.hit(100);
    f.w.frames(10, kStep);
    f.w.app->set_time_scale(0);
    const Color at = f.sprite->color;
    f.w.frames(200, kStep);
    EXPECT_EQ(f.sprite->color, at);
    EXPECT_EQ(flash->q, 1);
    f.w.app->set_time_scale(1);
    f.w.seconds(2.2f, kStep);
    EXPECT_EQ(flash.get(), nullptr);
}

// ---------------------------------------------------------------------------------------------

TEST(BodyHitAudio, PlaysOneClipOfTheListUniformly) {
    struct Case {
        const char* name;
        AudioClipList clips;
        bool source;
        int draws;
        int plays;
    };
    const std::vector<Case> cases{
        {"one clip", {"only"}, true, 50, 50},
        {"three clips", {"a", "b", "c"}, true, 3000, 3000},
        {"empty list", {}, true, 50, 0},
        {"no source", {"a"}, false, 50, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        GameObject& o = w.make("body_Hit_Audio");
        Body_Hit_Audio& audio = o.add<Body_Hit_Audio>();
        if (c.source) {
            audio.audio_Source = &o.add<AudioSource>();
            audio.audio_Source->volume = 0.3f;
        }
        for (int i = 0; i < c.draws; ++i) audio.PlayRandomAudio(c.clips);
        ASSERT_EQ(static_cast<int>(w.app->played_clips().size()), c.plays);
        std::map<std::string, int> per_clip;
        for (const PlayedClip& p : w.app->played_clips()) {
            ++per_clip[std::string(p.clip)];
            EXPECT_FLOAT_EQ(p.volume, 0.3f);
        }
        if (c.plays == 0) continue;
        for (const std::string& clip : c.clips) {
            const double share = static_cast<double>(per_clip[clip]) / c.plays;
            EXPECT_NEAR(share, 1.0 / static_cast<double>(c.clips.size()), 0.04) << clip;
        }
    }
}

// The volume belongs to the shared source: a new one reaches every clip still sounding on it,
// whether set through the source or written into its field before the next clip. Clips that
// have ended and clips of other sources keep theirs.
TEST(BodyHitAudio, ANewVolumeReachesEveryClipStillSoundingOnTheSource) {
    TestWorld w;
    w.audio.clip_seconds = 0.5;
    GameObject& o = w.make("body_Hit_Audio");
    AudioSource& source = o.add<AudioSource>();
    Body_Hit_Audio& audio = o.add<Body_Hit_Audio>();
    audio.audio_Source = &source;
    audio.body_Hit_Audio = {"hit_0"};
    audio.body_Break_Audio = {"break_0"};
    audio.body_Block_Audio = {"block_0"};
    AudioSource& other = w.make("other").add<AudioSource>();
    w.frames(1);

    source.set_volume(0.3f);
    audio.PlayRandomAudio(audio.body_Hit_Audio);  // sounds 0 .. 0.5 s
    other.play_one_shot("coin_0");
    w.seconds(0.2f);
    source.set_volume(0.75f);
    audio.PlayRandomAudio(audio.body_Break_Audio);  // sounds 0.2 .. 0.7 s
    w.seconds(0.4f);                                // the hit clip has ended
    source.set_volume(0.2f);
    const std::vector<float> after_set{w.audio.plays[0].volume_now, w.audio.plays[2].volume_now};
    source.volume = 0.45f;
    audio.PlayRandomAudio(audio.body_Block_Audio);

    struct Expect {
        const char* clip;
        float at_start, now;
    };
    const std::vector<Expect> expect{
        {"hit_0", 0.3f, 0.75f}, {"coin_0", 1, 1}, {"break_0", 0.75f, 0.45f}, {"block_0", 0.45f, 0.45f}};
    ASSERT_EQ(w.audio.plays.size(), expect.size());
    for (std::size_t i = 0; i < expect.size(); ++i) {
        SCOPED_TRACE(expect[i].clip);
        EXPECT_EQ(w.audio.plays[i].clip, expect[i].clip);
        EXPECT_FLOAT_EQ(w.audio.plays[i].volume, expect[i].at_start);
        EXPECT_FLOAT_EQ(w.audio.plays[i].volume_now, expect[i].now);
    }
    EXPECT_EQ(after_set, (std::vector<float>{0.75f, 0.2f}));  // at once, not at the next clip
    EXPECT_NE(w.audio.plays[0].source, w.audio.plays[1].source);
}

// ---------------------------------------------------------------------------------------------

namespace {

Slow_Mo& make_slow_mo(TestWorld& w, float t, float y, float go, float back, bool enabled = true) {
    Slow_Mo& s = w.make("total").add<Slow_Mo>();
    s.t = t;
    s.y = y;
    s.slow_go = go;
    s.slow_back = back;
    s.slow_mo_b = enabled;
    return s;
}

}  // namespace

TEST(SlowMo, ImpactRuleSetsTheTargetAboveFortyFive) {
    struct Case {
        float speed;
        bool enabled;
        float y;
    };
    for (const Case c : {Case{45, true, 0.5f}, Case{46, true, 46 / -29.0f + 1}, Case{58, true, -1}, Case{87, true, -2},
                         Case{80, false, 0.5f}}) {
        SCOPED_TRACE(testing::Message() << c.speed << (c.enabled ? "" : " (off)"));
        TestWorld w;
        Slow_Mo& s = make_slow_mo(w, 1, 0.5f, 0, 0, c.enabled);
        s.Slow_Mo_Go(c.speed);
        EXPECT_NEAR(s.y, c.y, 1e-5f);
    }
    TestWorld w;
    Slow_Mo& s = make_slow_mo(w, 1, 1, 0, 0);
    s.Slow_Mo_Go(80);
    s.Slow_Mo_Go(46);  // a new impact replaces the target even when the old one was lower
    EXPECT_NEAR(s.y, 46 / -29.0f + 1, 1e-5f);
}

TEST(SlowMo, EachFrameEasesAndSetsTheClampedTimeScale) {
    struct Case {
        const char* name;
        float t, y, go, back;
        float t_after, y_after, scale;
    };
    // One frame of 0.02 s at time scale 1: fractions 0.02 * rate.
    const std::vector<Case> cases{
        {"at rest", 1, 1, 5, 2, 1, 1, 1},
        {"t follows the old y", 1, -1, 5, 2, 0.8f, -0.92f, 0.8f},
        {"floor of 0.1", 0.05f, 0.05f, 0, 0, 0.05f, 0.05f, 0.1f},
        {"ceiling of 1", 2, 2, 0, 0, 2, 2, 1},
        {"fractions clamp to 1", 0.5f, -3, 100, 100, -3, 1, 0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        Slow_Mo& s = make_slow_mo(w, c.t, c.y, c.go, c.back);
        w.frames(1, kStep);
        EXPECT_NEAR(s.t, c.t_after, 1e-5f);
        EXPECT_NEAR(s.y, c.y_after, 1e-5f);
        EXPECT_FLOAT_EQ(w.app->time_scale(), c.scale);
    }
}

TEST(SlowMo, ADipSlowsGameTimeAndReturnsToFullSpeed) {
    TestWorld w;
    Slow_Mo& s = make_slow_mo(w, 1, 1, 5, 1);
    w.frames(1, kStep);
    s.Slow_Mo_Go(58);
    w.frames(60, kStep);
    EXPECT_FLOAT_EQ(w.app->time_scale(), 0.1f);  // pinned while t is below 0.1
    const double before = w.scene().game_time();
    w.frames(10, kStep);
    EXPECT_NEAR(w.scene().game_time() - before, 10 * kStep * 0.1, 1e-6);
    w.seconds(60, kStep);
    EXPECT_NEAR(w.app->time_scale(), 1, 1e-3f);
}

TEST(SlowMo, SpaceOrFire2TogglesPause) {
    TestWorld w;
    Slow_Mo& s = make_slow_mo(w, 0.3f, 0.3f, 0, 0);
    w.frames(1, kStep);
    EXPECT_FLOAT_EQ(w.app->time_scale(), 0.3f);

    w.input.space_down = true;
    w.input.fire2_down = true;  // both in one frame count once
    w.frames(1, kStep);
    EXPECT_EQ(s.run_Mode, 0);
    EXPECT_EQ(w.app->time_scale(), 0);
    const double paused_at = w.scene().game_time();
    w.frames(20, kStep);
    EXPECT_EQ(w.scene().game_time(), paused_at);
    EXPECT_EQ(w.app->time_scale(), 0);

    w.input.fire2_down = true;
    w.frames(1, kStep);
    EXPECT_EQ(s.run_Mode, 1);
    EXPECT_EQ(w.app->time_scale(), 1);  // full speed for the rest of that frame
    w.frames(1, kStep);
    EXPECT_FLOAT_EQ(w.app->time_scale(), 0.3f);  // then the slow value again

    w.input.space_down = true;
    w.frames(1, kStep);
    w.input.space_down = true;
    w.frames(1, kStep);  // two frames in a row: pause, then resume
    EXPECT_EQ(s.run_Mode, 1);
    EXPECT_EQ(w.app->time_scale(), 1);
}

// The pause is the app's: one asked for elsewhere (the window in the background, the overlay's
// resume) is taken up at the next frame, and Space ends it as it ends its own.
TEST(SlowMo, FollowsThePauseTheAppWasAskedFor) {
    TestWorld w;
    Slow_Mo& s = make_slow_mo(w, 0.3f, 0.3f, 1, 1);
    w.frames(1, kStep);
    w.app->request_pause(PauseReason::Focus);
    w.frames(1, 0);
    EXPECT_EQ(s.run_Mode, 0);
    EXPECT_EQ(w.app->time_scale(), 0);
    EXPECT_FLOAT_EQ(s.t, 0.3f) << "no easing while paused";
    const double paused_at = w.scene().game_time();
    w.frames(20, kStep);
    EXPECT_EQ(w.scene().game_time(), paused_at);
    EXPECT_EQ(w.app->pause_reason(), PauseReason::Focus);

    w.input.space_down = true;
    w.frames(1, kStep);
    EXPECT_FALSE(w.app->paused());
    EXPECT_EQ(s.run_Mode, 1);
    EXPECT_EQ(w.app->time_scale(), 1);

    // A resume asked for before the frame (the overlay's button) eases in that frame already.
    w.input.space_down = true;
    w.frames(1, kStep);
    ASSERT_EQ(w.app->pause_reason(), PauseReason::Player);
    w.app->request_resume();
    w.frames(1, kStep);
    EXPECT_EQ(s.run_Mode, 1);
    EXPECT_GT(w.app->time_scale(), 0.1f);
    EXPECT_LT(w.app->time_scale(), 1.0f);
}

TEST(SlowMo, SceneDataThatStartsPausedPausesTheApp) {
    TestWorld w;
    Scene& scene = w.load(R"({"objects": [{"name": "total", "components": [
        {"type": "Slow_Mo", "t": 1, "y": 1, "slow_go": 20, "slow_back": 25, "slow_mo_b": true, "run_Mode": 0}]}]})");
    w.frames(1, kStep);
    EXPECT_EQ(w.app->pause_reason(), PauseReason::Player);
    EXPECT_EQ(w.app->time_scale(), 0);
    const double paused_at = scene.game_time();
    w.frames(10, kStep);
    EXPECT_EQ(scene.game_time(), paused_at);
    w.input.space_down = true;
    w.frames(2, kStep);
    EXPECT_FALSE(w.app->paused());
    EXPECT_GT(scene.game_time(), paused_at);
}

TEST(SlowMo, RunModeOtherThanZeroOrOneIsRejectedAtLoad) {
    TestWorld w;
    EXPECT_THROW(w.load(R"({"objects": [{"name": "total", "components": [{"type": "Slow_Mo", "run_Mode": 2}]}]})"),
                 SceneError);
}

TEST(CombatSceneData, EveryFieldLoadsUnderItsName) {
    // The loader rejects unknown fields, so this pins every name the scene data may use.
    TestWorld w;
    Scene& s = w.load(R"({"objects": [
      {"name": "total", "components": [
        {"type": "Slow_Mo", "t": 1, "y": 1, "slow_go": 3, "slow_back": 0.5, "slow_mo_b": true, "run_Mode": 1}]},
      {"name": "body_Hit_Audio", "components": [
        {"type": "AudioSource"},
        {"type": "Body_Hit_Audio", "audio_Source": "/body_Hit_Audio:AudioSource", "body_Hit_Audio": ["h0", "h1"],
         "body_Break_Audio": ["b0"], "body_Block_Audio": ["k0"]}]},
      {"name": "fx", "components": [{"type": "ParticleSystem"}]},
      {"name": "arm", "components": [{"type": "RigidBody2D"}], "children": [
        {"name": "weapon", "components": [
          {"type": "SpriteRenderer"},
          {"type": "Weapon", "damage": 1.5, "close_b": false, "recoil_b": false, "coll_Obj": "", "blood_0_ps_Obj": "/fx",
           "block_0_ps_Obj": "/fx", "Body_Hit_Audio": "/body_Hit_Audio:Body_Hit_Audio", "parent_Rigi": "/arm:RigidBody2D",
           "hit_Damage": 0, "velo_X": 0, "velo_Y": 0, "hit_Speed": 0, "recoil_Dir": [0, 0], "blood_Ps": "/fx:ParticleSystem",
           "block_Ps": "/fx:ParticleSystem", "slow_Mo": "/total:Slow_Mo", "conn_Obj": null},
          {"type": "Body_Hit_Color", "sprite_Renderer": "/arm/weapon:SpriteRenderer", "hp_Ratio": 0, "flash_Time": 1,
           "blood_Color": [1, 0, 0, 1], "basic_Color": [1, 1, 1, 1], "q": 0}]}]}
    ]})");
    EXPECT_FLOAT_EQ(s.find_path("arm/weapon")->get<Weapon>()->damage, 1.5f);
    EXPECT_EQ(s.find_path("body_Hit_Audio")->get<Body_Hit_Audio>()->body_Hit_Audio.size(), 2u);
    EXPECT_FLOAT_EQ(s.find_path("total")->get<Slow_Mo>()->slow_back, 0.5f);
}
