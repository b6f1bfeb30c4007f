// Run and progress: the score/coins ledger and its saving, the advertising hook's calls, the
// delayed restart and Escape.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "run/admob.hpp"
#include "run/manager.hpp"
#include "run/scenes_conn.hpp"
#include "test_support.hpp"

using namespace ragbrawl;

namespace fs = std::filesystem;

namespace {

// A HUD text and the ledger on "total", as a scene carries them.
struct Ledger {
    Text* text;
    Manager* manager;
};

Ledger make_ledger(TestWorld& w) {
    GameObject& hud = w.make("hud");
    Text& text = hud.add<Text>();
    GameObject& total = w.make("total");
    Manager& m = total.add<Manager>();
    m.score_UI_Text = &text;
    return {&text, &m};
}

std::vector<std::string> ops(const RecordingAds& ads) {
    std::vector<std::string> out;
    for (const auto& c : ads.calls) out.push_back(c.op);
    return out;
}

bool logged(const TestWorld& w, const std::string& line) {
    for (const std::string& l : w.app->log_lines())
        if (l == line) return true;
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Manager

TEST(Manager, FreshStoreShowsZerosAndFixesFrameRate) {
    TestWorld w;
    w.app->set_target_frame_rate(30);
    Ledger l = make_ledger(w);
    EXPECT_EQ(w.app->target_frame_rate(), 60);  // at creation, before any frame
    EXPECT_EQ(l.text->text, "");                // the line waits for the first-enabled hook
    w.frames(1);
    EXPECT_EQ(l.text->text, "0/0/0");
    EXPECT_FALSE(w.prefs->has("coins"));
    EXPECT_FALSE(w.prefs->has("score_Best"));
}

TEST(Manager, ReadsBestAndCoinsFromStoreOverSceneData) {
    TestWorld w;
    w.prefs->set_int("score_Best", 40);
    w.prefs->set_int("coins", 350);
    Ledger l = make_ledger(w);
    l.manager->score = 12;
    l.manager->score_Best = 999;  // overwritten when first enabled
    l.manager->coins = 999;
    w.frames(1);
    EXPECT_EQ(l.text->text, "12/40/350");
}

TEST(Manager, ScorePlusSavesOnlyAboveTheBestReadAtStart) {
    struct Case {
        const char* name;
        int stored_best;
        std::vector<int> amounts;
        std::string line;
        int saved_best;  // expected store value; -1 = key never written
    };
    const std::vector<Case> cases{
        {"beats best, keeps saving", 3, {5, 2}, "7/3/0", 7},
        {"below best", 10, {4}, "4/10/0", 10},
        {"zero on empty store", 0, {0}, "0/0/0", -1},
        {"negative amount", 0, {-3}, "-3/0/0", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        if (c.stored_best != 0) w.prefs->set_int("score_Best", c.stored_best);
        Ledger l = make_ledger(w);
        w.frames(1);
        for (int a : c.amounts) l.manager->Score_Plus(a);
        EXPECT_EQ(l.text->text, c.line);
        EXPECT_EQ(l.manager->score_Best, c.stored_best);  // never raised during the run
        if (c.saved_best < 0)
            EXPECT_FALSE(w.prefs->has("score_Best"));
        else
            EXPECT_EQ(w.prefs->get_int("score_Best"), c.saved_best);
    }
}

TEST(Manager, ScoreEqualToBestDoesNotWrite) {
    TestWorld w;
    w.prefs->set_int("score_Best", 5);
    Ledger l = make_ledger(w);
    w.frames(1);
    // Marks the store so that any write of "score_Best" shows, even one of the same value.
    w.prefs->set_int("score_Best", 2);
    l.manager->Score_Plus(5);
    EXPECT_EQ(w.prefs->get_int("score_Best"), 2);
    EXPECT_EQ(l.text->text, "5/5/0");
    l.manager->Score_Plus(1);
    EXPECT_EQ(w.prefs->get_int("score_Best"), 6);
}

TEST(Manager, CoinsPlusAndMinusSaveAndRewriteTheLine) {
    struct Case {
        const char* name;
        int start;
        bool plus;
        int amount;
        int saved;
    };
    const std::vector<Case> cases{
        {"plus one", 10, true, 1, 11},
        {"rate reward", 0, true, 500, 500},
        {"minus price", 10, false, 6, 4},
        {"minus zero still saves", 10, false, 0, 10},
        // The total stays a saved count: it stops at 0 and at the largest 32-bit value.
        {"minus below zero stops at zero", 3, false, 5, 0},
        {"plus stops at the largest", INT32_MAX, true, 1, INT32_MAX},
        {"rate reward near the top", INT32_MAX - 100, true, 500, INT32_MAX},
        {"a negative amount cannot go below zero", 2, true, -7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        w.prefs->set_int("coins", c.start);
        w.prefs->set_int("score_Best", 9);
        Ledger l = make_ledger(w);
        w.frames(1);
        l.manager->Score_Plus(2);
        w.prefs->set_int("coins", 77777);  // any save overwrites this marker
        if (c.plus)
            l.manager->Coins_Plus(c.amount);
        else
            l.manager->Coins_Minus(c.amount);
        EXPECT_EQ(l.manager->coins, c.saved);
        EXPECT_EQ(w.prefs->get_int("coins"), c.saved);
        EXPECT_EQ(l.text->text, "2/9/" + std::to_string(c.saved));
    }
}

TEST(Manager, MissingLabelStopsScorePlusBeforeSaving) {
    TestWorld w;
    Manager& m = w.make("total").add<Manager>();
    w.frames(1);  // the first-enabled hook meets the missing label; the runtime contains it
    EXPECT_THROW(m.Score_Plus(5), MissingReference);
    EXPECT_EQ(m.score, 5);                     // done before the label was needed
    EXPECT_FALSE(w.prefs->has("score_Best"));  // comes after the label
    EXPECT_THROW(m.Coins_Plus(1), MissingReference);
    EXPECT_EQ(w.prefs->get_int("coins"), 1);  // saving comes before the label
}

// ---------------------------------------------------------------------------------------------
// AdMob

TEST(AdMob, FirstEnableCreatesLogsTotalAndRequestsASecondInterstitial) {
    TestWorld w;
    make_ledger(w);
    AdMob& ad = w.make("ads").add<AdMob>();
    EXPECT_TRUE(w.ads.calls.empty());  // nothing at creation
    w.frames(1);
    ASSERT_EQ(ops(w.ads), (std::vector<std::string>{"create", "is_loaded", "create", "request", "load"}));
    const auto& c = w.ads.calls;
    EXPECT_EQ(c[0].ad_unit_id, "test-ad-unit");
    EXPECT_EQ(c[2].ad_unit_id, "test-ad-unit");
    EXPECT_EQ(c[1].handle, c[0].handle);  // the first handle is asked about
    EXPECT_NE(c[2].handle, c[0].handle);  // and replaced
    EXPECT_EQ(c[4].handle, c[2].handle);
    EXPECT_EQ(ad.handle(), c[2].handle);
    EXPECT_EQ(ad.interstitial, static_cast<std::int32_t>(c[2].handle));
    EXPECT_TRUE(logged(w, "total"));
    w.frames(5);
    EXPECT_EQ(w.ads.calls.size(), 5u);  // no per-frame work
}

TEST(AdMob, AdUnitIdComesFromTheDeployment) {
    TestWorld w(1, AppSettings{"unit-from-settings", "", "", {}});
    w.make("ads").add<AdMob>();
    w.frames(1);
    ASSERT_EQ(w.ads.count("create"), 2);
    for (const auto& c : w.ads.calls) {
        if (c.op == "create") {
            EXPECT_EQ(c.ad_unit_id, "unit-from-settings");
        }
    }
}

TEST(AdMob, RequestKeepsAReadyAdAndReplacesOneThatIsNot) {
    struct Case {
        const char* step;
        bool ready;
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases{
        {"InterstitialRequest", true, {"is_loaded"}},
        {"InterstitialRequest", false, {"is_loaded", "create", "request", "load"}},
        {"GameStart", true, {"is_loaded"}},
        {"GameStart", false, {"is_loaded", "create", "request", "load"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.step) + (c.ready ? " ready" : " not ready"));
        TestWorld w;
        AdMob& ad = w.make("ads").add<AdMob>();
        w.frames(1);
        const InterstitialService::Handle before = ad.handle();
        if (c.ready) w.ads.mark_loaded(before);
        w.ads.calls.clear();
        // Through the step table, as a button bound in scene data runs it.
        const int step = ad.type().find_step(c.step);
        ASSERT_GE(step, 0);
        w.scene().run_step(ad, step);
        EXPECT_EQ(ops(w.ads), c.calls);
        EXPECT_EQ(w.ads.calls[0].handle, before);
        if (c.ready) {
            EXPECT_EQ(ad.handle(), before);
        } else {
            EXPECT_NE(ad.handle(), before);
            EXPECT_EQ(w.ads.calls.back().handle, ad.handle());
        }
    }
}

TEST(AdMob, GameEndShowsOnlyWhenTheRunScored) {
    struct Case {
        int score;
        int shows;
    };
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{-4, 0}, Case{37, 1}}) {
        SCOPED_TRACE(c.score);
        TestWorld w;
        Ledger l = make_ledger(w);
        AdMob& ad = w.make("ads").add<AdMob>();
        w.frames(1);
        l.manager->score = c.score;
        ad.GameEnd();
        EXPECT_EQ(w.ads.count("show"), c.shows);
        if (c.shows == 1) {
            EXPECT_EQ(w.ads.calls.back().handle, ad.handle());
        }
        EXPECT_EQ(w.ads.count("create"), 2);  // a show makes no new request
    }
}

TEST(AdMob, ShowDoesNotAskWhetherLoaded) {
    TestWorld w;
    AdMob& ad = w.make("ads").add<AdMob>();
    w.frames(1);
    w.ads.calls.clear();
    ad.InterstitialShow();
    EXPECT_EQ(ops(w.ads), (std::vector<std::string>{"show"}));
}

TEST(AdMob, GameEndWithoutTotalManagerStopsWithoutShowing) {
    TestWorld w;
    w.make("total");  // no Manager on it
    AdMob& ad = w.make("ads").add<AdMob>();
    w.frames(1);
    EXPECT_THROW(ad.GameEnd(), MissingReference);
    EXPECT_EQ(w.ads.count("show"), 0);
}

// ---------------------------------------------------------------------------------------------
// Scenes_Conn and the run's end, over scene files

class SceneFlow : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() / ("ragbrawl_run_test_" + std::to_string(::getpid()) + "_" + info->name());
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // A scene like the fight scene as far as this subsystem goes.
    fs::path write_scene(const std::string& file) {
        const fs::path p = dir_ / file;
        std::ofstream(p) << R"({ "objects": [
            { "name": "hud", "components": [ {"type": "Text"} ] },
            { "name": "total", "components": [ {"type": "Manager", "score_UI_Text": "/hud:Text"} ] },
            { "name": "flow", "components": [ {"type": "Scenes_Conn", "i": 9}, {"type": "AdMob"} ] }
        ] })";
        return p;
    }
    // Scene list with the fight scene at build index 0 and another scene at 2; starts in `start`.
    Scene& start_in(TestWorld& w, int start) {
        std::vector<SceneEntry> list{{0, "0", write_scene("fight.json")}, {2, "2", write_scene("multi.json")}};
        w.app->set_scene_list(list);
        return w.app->load_scene_now(*w.app->scene_entry(start));
    }
    static Scenes_Conn& conn(TestWorld& w) { return *w.scene().find("flow")->get<Scenes_Conn>(); }
    static Manager& manager(TestWorld& w) { return *w.scene().find("total")->get<Manager>(); }
    static std::string line(TestWorld& w) { return w.scene().find("hud")->get<Text>()->text; }

    fs::path dir_;
};

TEST_F(SceneFlow, BuildIndexIsTakenWhenFirstEnabled) {
    TestWorld w;
    start_in(w, 2);
    EXPECT_EQ(conn(w).i, 9);  // scene data's value until the first frame
    w.frames(1);
    EXPECT_EQ(conn(w).i, 2);
}

TEST_F(SceneFlow, SceneZeroReloadsOneSecondLater) {
    TestWorld w;
    start_in(w, 0);
    w.frames(1);
    const std::uint64_t loads = w.app->scene_loads();
    w.make("marker");  // only the old scene has it
    conn(w).Scene_0();
    w.seconds(0.9f);
    EXPECT_EQ(w.app->scene_loads(), loads);
    EXPECT_NE(w.scene().find("marker"), nullptr);
    w.seconds(0.2f);
    EXPECT_EQ(w.app->scene_loads(), loads + 1);
    EXPECT_EQ(w.scene().find("marker"), nullptr);
    EXPECT_EQ(w.app->active_build_index(), 0);
}

TEST_F(SceneFlow, ReloadRunsOnGameTime) {
    TestWorld w;
    start_in(w, 0);
    w.frames(1);
    const std::uint64_t loads = w.app->scene_loads();
    w.app->set_time_scale(0.5f);
    conn(w).Scene_0();
    w.seconds(1.5f);  // 0.75 s of game time
    EXPECT_EQ(w.app->scene_loads(), loads);
    w.seconds(0.7f);
    EXPECT_EQ(w.app->scene_loads(), loads + 1);
}

TEST_F(SceneFlow, ReloadReturnsToTheHoldingScene) {
    TestWorld w;
    start_in(w, 2);
    w.frames(1);
    conn(w).Scene_0();
    w.seconds(1.1f);
    EXPECT_EQ(w.app->active_build_index(), 2);
}

TEST_F(SceneFlow, EachSceneZeroCallKeepsItsOwnSecond) {
    TestWorld w;
    start_in(w, 0);
    w.frames(1);
    const std::uint64_t loads = w.app->scene_loads();
    conn(w).Scene_0();
    w.seconds(0.5f);
    conn(w).Scene_0();  // a later call neither delays nor cancels the first
    w.seconds(0.6f);
    EXPECT_EQ(w.app->scene_loads(), loads + 1);
    // The fresh scene has no pending reload of its own.
    w.seconds(1.5f);
    EXPECT_EQ(w.app->scene_loads(), loads + 1);
}

TEST(ScenesConn, TwoSceneZeroCallsAttemptTwoReloadsEachASecondAfterItsCall) {
    // A scene missing from the scene list: each reload attempt is refused and logged, and the
    // scene stays, so every scheduled reload can be seen.
    TestWorld w;
    w.app->adopt_scene(w.app->make_empty_scene("unlisted", 5));
    Scenes_Conn& c = w.make("flow").add<Scenes_Conn>();
    w.frames(1);
    ASSERT_EQ(c.i, 5);
    auto attempts = [&] {
        int n = 0;
        for (const std::string& l : w.app->log_lines()) n += l.find("build index 5") != std::string::npos;
        return n;
    };
    c.Scene_0();
    w.seconds(0.5f);
    c.Scene_0();
    w.seconds(0.4f);
    EXPECT_EQ(attempts(), 0);
    w.seconds(0.2f);  // 1.1 s after the first call
    EXPECT_EQ(attempts(), 1);
    w.seconds(0.5f);  // 1.1 s after the second
    EXPECT_EQ(attempts(), 2);
    w.seconds(2.0f);
    EXPECT_EQ(attempts(), 2);
}

TEST_F(SceneFlow, EscapeQuitsFromTheFightSceneAndReturnsToItElsewhere) {
    struct Case {
        int start;
        bool quits;
        int loads;
    };
    for (const Case c : {Case{0, true, 0}, Case{2, false, 1}}) {
        SCOPED_TRACE(c.start);
        TestWorld w;
        start_in(w, c.start);
        w.frames(3);
        EXPECT_FALSE(w.app->quit_requested());
        const std::uint64_t loads = w.app->scene_loads();
        w.input.escape_down = true;
        w.frames(2);  // down in the first frame only
        EXPECT_EQ(w.app->quit_requested(), c.quits);
        EXPECT_EQ(w.app->scene_loads(), loads + c.loads);
        EXPECT_EQ(w.app->active_build_index(), 0);
    }
}

TEST_F(SceneFlow, EscapeInTheFirstFrameUsesTheStoredIndex) {
    TestWorld w;
    start_in(w, 2);
    w.input.escape_down = true;
    w.frames(1);
    EXPECT_FALSE(w.app->quit_requested());
    EXPECT_EQ(w.app->active_build_index(), 0);
}

TEST_F(SceneFlow, RunEndShowsAnAdAndTheNextRunReadsTheStoreBack) {
    TestWorld w;
    w.prefs->set_int("coins", 4);
    start_in(w, 0);
    w.frames(1);
    EXPECT_EQ(line(w), "0/0/4");
    manager(w).Score_Plus(3);
    manager(w).Coins_Plus(2);
    EXPECT_EQ(line(w), "3/0/6");

    // The player pilot's game-over step, in its order.
    w.scene().find("flow")->get<AdMob>()->GameEnd();
    conn(w).Scene_0();
    EXPECT_EQ(w.ads.count("show"), 1);
    EXPECT_EQ(w.ads.count("create"), 2);

    w.seconds(1.1f);
    EXPECT_EQ(line(w), "0/3/6");
    EXPECT_EQ(manager(w).score, 0);
    EXPECT_EQ(w.ads.count("create"), 4);  // the new scene's hook asked for the next ad
    EXPECT_EQ(w.ads.count("show"), 1);
}
