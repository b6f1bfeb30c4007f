// The shipped fight's variety and sound: arenas in turn per run, the K.O. beat that moves only the
// picture, the stings, the low-hp heartbeat, the music loop under the sound switch and the
// volume, and the whoosh.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "camera/ko_beat.hpp"
#include "feel_screens_support.hpp"
#include "fighters/stats.hpp"
#include "main/autopilot.hpp"
#include "platform/core/scene_dump.hpp"
#include "run/arena_turn.hpp"
#include "run/music_loop.hpp"

using namespace ragbrawl;

namespace {

int plays_of(const ShippedScene& s, const std::string& clip) {
    int n = 0;
    for (const PlayedClip& p : s.app->played_clips()) n += p.clip == clip;
    return n;
}

std::vector<std::string> clips_starting(const ShippedScene& s, const std::string& prefix) {
    std::vector<std::string> out;
    for (const PlayedClip& p : s.app->played_clips())
        if (p.clip.rfind(prefix, 0) == 0) out.emplace_back(p.clip);
    return out;
}

Stats& stats_of(ShippedScene& s, const std::string& figure) { return s.at(figure).require<Stats>(); }

// The dump without the given component class anywhere, for comparing a scene with and without it.
nlohmann::ordered_json dump_without(const Scene& scene, const std::string& type) {
    nlohmann::ordered_json d = dump_scene(scene);
    for (auto& o : d["objects"]) {
        auto& comps = o["components"];
        for (auto it = comps.begin(); it != comps.end();) it = (*it)["type"] == type ? comps.erase(it) : it + 1;
    }
    return d;
}

}  // namespace

TEST(ArenaTurn, EachRunTakesTheNextArenaByTheDevicesEndedRuns) {
    struct Case {
        const char* name;
        double runs;
        const char* active;  // the arena in turn; the others are off
    };
    const Case cases[] = {
        {"first run: the scene's own", 0, "ground"},
        {"second: the quarry", 1, "arenas/quarry"},
        {"third: the rooftops", 2, "arenas/rooftops"},
        {"round again", 3, "ground"},
        {"many runs on", 3 * 1000 + 2, "arenas/rooftops"},
        {"a negative count reads as none", -4, "ground"},
        {"a count past any run reads as none", 1e300, "ground"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShippedScene s;
        ASSERT_TRUE(s.app->device_settings().set("runs", c.runs));
        s.load(0);
        s.frames(2);
        for (const char* arena : {"ground", "backdrop", "arenas/quarry", "arenas/rooftops"}) {
            const bool own = std::string(c.active) == "ground";
            const bool on = std::string(arena) == c.active || (own && std::string(arena) == "backdrop");
            EXPECT_EQ(s.at(arena).active(), on) << arena;
        }
        // Only the arena in turn is solid: a crate dropped over the rooftops' walkway stays up
        // there only on the rooftops, one over the quarry's ledge only in the quarry.
        struct Drop {
            const char* arena;
            Vec2 from;
            float top;  // of that arena's surface there; the floor below is at 0
        };
        for (const Drop d : {Drop{"arenas/rooftops", {-27, 8}, 5.85f}, Drop{"arenas/quarry", {-37, 4}, 1.5f}}) {
            GameObject& crate = s.scene().create_object("crate");
            crate.set_position({d.from, 0});
            crate.add<RigidBody2D>().body_type = RigidBody2D::Dynamic;
            crate.add<Collider2D>().size = {0.5f, 0.5f};
            s.seconds(2);
            const float y = crate.position().y;
            const bool up_there = y > d.top && y < d.top + 1;
            EXPECT_EQ(up_there, std::string(d.arena) == c.active) << d.arena << ": the crate rests at " << y;
            s.scene().destroy(crate);
        }
    }
}

TEST(ArenaTurn, TheRunsEndAdvancesTheTurnForTheNextRun) {
    ShippedScene s;
    std::vector<std::string> seen;
    for (int run = 0; run < 4; ++run) {
        const Arena_Turn& turn = s.at("arenas").require<Arena_Turn>();
        seen.push_back(std::to_string(turn.turn()));
        const std::uint64_t loads = s.app->scene_loads();
        s.frames(2);
        stats_of(s, "player").hp = 0;  // the run ends; Retry on the game-over card starts the next
        ASSERT_TRUE(s.until(
            [&] {
                s.input.taps = {"game_over/retry"};
                return s.app->scene_loads() > loads;
            },
            10))
            << "run " << run;
        s.frames(1);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"0", "1", "2", "0"}));
}

TEST(KOBeat, ClosesInOnTheKillingBlowAndLeavesTheSimulationAlone) {
    // Twin fights of the same seed and input, one without the beat: every bot the player kills
    // closes the drawn view in for a moment, and the fights stay the same to the last field.
    ShippedScene beat, plain;
    for (ShippedScene* s : {&beat, &plain}) {
        s->app->device_settings().set("runs", 3);  // past the calm first runs, on the scene's own field
        s->load(0);
    }
    Autopilot pilot_a, pilot_b;
    float min_ratio = 1;
    int beats_over = 0;
    float last_ratio = 1;
    for (std::uint64_t f = 0; f < 60 * 40; ++f) {
        if (KO_Beat* k = plain.at("camera").get<KO_Beat>()) plain.scene().remove_component(*k);  // every run
        pilot_a.drive(beat.scene(), f, beat.input);
        pilot_b.drive(plain.scene(), f, plain.input);
        beat.frames(1);
        plain.frames(1);
        DrawList a, b;
        collect_draw_list(beat.scene(), 1, 1280, 720, a);
        collect_draw_list(plain.scene(), 1, 1280, 720, b);
        ASSERT_EQ(a.view_center, b.view_center) << "frame " << f;
        const float ratio = a.view_half_height / b.view_half_height;
        min_ratio = std::min(min_ratio, ratio);
        beats_over += last_ratio < 1 && ratio == 1;
        last_ratio = ratio;
        ASSERT_EQ(beat.app->time_scale(), plain.app->time_scale()) << "frame " << f;
    }
    EXPECT_GE(beats_over, 2) << "the fight had kills, and each beat let go again";
    EXPECT_NEAR(min_ratio, 0.8f, 0.02f) << "the beat closes in to its zoom";
    EXPECT_EQ(beat.app->scene_loads(), plain.app->scene_loads());
    EXPECT_EQ(dump_without(beat.scene(), "KO_Beat"), dump_without(plain.scene(), "KO_Beat"));
}

TEST(KOBeat, StandsStillWhileThePlayerPauses) {
    ShippedScene s;
    s.at("bot").set_active(false);
    s.frames(2);
    s.input.space_down = true;
    s.frames(1);
    ASSERT_TRUE(s.app->paused());
    stats_of(s, "bot").hp = 0;  // a death noticed while paused starts the beat but it waits
    s.at("bot").set_active(true);
    s.seconds(2);
    DrawList list;
    collect_draw_list(s.scene(), 1, 1280, 720, list);
    const Camera& cam = s.at("camera").require<Camera>();
    EXPECT_FLOAT_EQ(list.view_half_height, cam.orthographic_size) << "the beat ran while paused";
    s.input.space_down = true;
    s.frames(8);
    collect_draw_list(s.scene(), 1, 1280, 720, list);
    EXPECT_LT(list.view_half_height, cam.orthographic_size * 0.9f) << "resumed, the beat plays";
}

TEST(FightStings, OneStingPerDeathTheGameOverOneForThePlayer) {
    ShippedScene s;
    s.frames(2);
    stats_of(s, "bot").hp = 0;
    s.seconds(1);
    EXPECT_EQ(plays_of(s, "ko_sting_0"), 1);
    EXPECT_EQ(plays_of(s, "game_over_sting_0"), 0);
    stats_of(s, "player").hp = 0;
    s.seconds(0.5f);
    EXPECT_EQ(plays_of(s, "ko_sting_0"), 1);
    EXPECT_EQ(plays_of(s, "game_over_sting_0"), 1);
}

TEST(LowHpHeartbeat, BeatsBelowThirtyPercentFasterAsHpFalls) {
    struct Case {
        const char* name;
        float hp_fraction;
        int min_beats, max_beats;  // in 3 s
    };
    const Case cases[] = {
        {"healthy: none", 0.8f, 0, 0},
        {"just above the line: none", 0.31f, 0, 0},
        {"just below: about one a second", 0.29f, 3, 4},
        {"nearly gone: about two a second", 0.02f, 6, 7},
        {"dead: none", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShippedScene s;
        s.at("bot").set_active(false);
        s.frames(2);
        Stats& player = stats_of(s, "player");
        player.hp = player.hpFull * c.hp_fraction;
        s.seconds(3);
        const int beats = plays_of(s, "heartbeat_0");
        EXPECT_GE(beats, c.min_beats);
        EXPECT_LE(beats, c.max_beats);
    }
}

TEST(MusicLoop, PlaysItsBarsInTurnUnderTheSoundSwitchAndTheVolume) {
    struct Case {
        const char* name;
        int sound_off;  // the saved switch
        float master;
        bool heard;
    };
    const Case cases[] = {
        {"sound on", 0, 1, true},
        {"master volume halved", 0, 0.5f, true},
        {"switched off", 1, 1, false},
        {"master volume 0", 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShippedScene s;
        s.prefs->set_int("soundOnOff", c.sound_off);
        s.app->set_master_volume(c.master);
        s.load(0);
        s.at("bot").set_active(false);  // the run lasts
        s.seconds(1.2f * 9 + 0.1f);     // nine bars
        const std::vector<std::string> bars = clips_starting(s, "music_");
        if (!c.heard) {
            EXPECT_TRUE(bars.empty());
            continue;
        }
        const std::vector<std::string> expected{"music_0", "music_1", "music_2", "music_3", "music_4",
                                                "music_5", "music_6", "music_7", "music_0", "music_1"};
        EXPECT_EQ(bars, expected) << "in order, one per 1.2 s, and round again";
        EXPECT_FLOAT_EQ(s.audio.listener_volume, c.master);
    }
}

TEST(MusicLoop, SwitchedBackOnItComesInOnTheBarItReached) {
    ShippedScene s;
    s.prefs->set_int("soundOnOff", 1);
    s.load(0);
    s.at("bot").set_active(false);
    s.seconds(1.2f * 3 + 0.1f);
    ASSERT_TRUE(clips_starting(s, "music_").empty());
    s.app->set_listener_volume(1);  // what the sound button does
    s.seconds(0.1f);
    EXPECT_EQ(clips_starting(s, "music_"), std::vector<std::string>{}) << "nothing before the bar is due";
    s.seconds(1.2f);
    EXPECT_EQ(clips_starting(s, "music_"), std::vector<std::string>{"music_4"});
}

TEST(MusicLoop, TheNextRunGoesOnWithTheNextBar) {
    ShippedScene s;
    s.at("bot").set_active(false);
    s.seconds(1.2f * 2 + 0.6f);  // bars 0, 1 and 2, half-way through 2
    s.load(0);                   // the next run: the same scene again
    s.at("bot").set_active(false);
    s.seconds(0.5f);
    EXPECT_EQ(clips_starting(s, "music_").size(), 3u) << "no bar before the one that was due";
    s.seconds(0.2f);
    EXPECT_EQ(clips_starting(s, "music_"), (std::vector<std::string>{"music_0", "music_1", "music_2", "music_3"}));
    s.load(1);  // another scene forgets the place
    s.load(0);
    s.frames(1);
    EXPECT_EQ(clips_starting(s, "music_").back(), "music_0");
}

TEST(SwingWhoosh, OneWhooshPerBurstOfSpeed) {
    ShippedScene s;
    s.at("bot").set_active(false);
    s.seconds(1);
    RigidBody2D& torso = s.at("player/torso (0)").require<RigidBody2D>();
    auto fly = [&](Vec2 v, float seconds) {
        for (int f = 0; f < static_cast<int>(seconds * 60); ++f) {
            torso.set_velocity(v);
            s.frames(1);
        }
    };
    fly({10, 5}, 0.5f);
    EXPECT_EQ(plays_of(s, "whoosh_0"), 0) << "cruising is quiet";
    fly({20, 10}, 1);
    EXPECT_EQ(plays_of(s, "whoosh_0"), 1) << "one whoosh, however long the dash";
    fly({2, 0}, 0.2f);
    fly({20, 10}, 0.5f);
    EXPECT_EQ(plays_of(s, "whoosh_0"), 2) << "slowed down and off again";
}
