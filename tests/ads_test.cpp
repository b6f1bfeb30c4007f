// The stand-in advertising service: background loads on real time, the full-screen card, dismissal.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/services/ads_default.hpp"

using namespace ragbrawl;

namespace {

// The service under test with a 1.5 s load delay and a 5 s wait before a card can be closed, plus
// its captured log lines. The logger captures this, so a copied Service would still log into the
// original.
struct Service {
    // Declared before the service, so it exists before the logger that writes to it can run and
    // outlives it on destruction.
    std::vector<std::string> log;
    DefaultInterstitialService ads{DefaultInterstitialService::Timing{1.5, 5.0},
                                   [this](std::string_view l) { log.emplace_back(l); }};

    // The zero pacing lifts the caps, so tests of loading and showing are not held back by them;
    // the pacing test passes its own.
    explicit Service(AdPacing pacing = {0, 0, 0}) { ads.set_pacing(pacing); }

    // Advances real time in frame-sized steps, as the loop does.
    void run(double seconds, double dt = 1.0 / 60.0) {
        // The half step absorbs rounding in the running sum: 0.2 s at 1/60 gives 12 steps, where a
        // plain t < seconds could slip in a thirteenth.
        for (double t = 0; t + dt / 2 < seconds; t += dt) ads.update(dt);
    }
    // A show and the scene change that puts the card up.
    void show_now(InterstitialService::Handle h) {
        // show alone only holds the ad; the card goes up at the scene change that follows.
        ads.show(h);
        ads.scene_changed();
    }
    // Returns a handle whose load has just begun; it is ready only after a further 1.5 s of run.
    InterstitialService::Handle loading() {
        auto h = ads.create("unit-1");
        ads.load(h, ads.build_request());
        return h;
    }
};

}  // namespace

TEST(DefaultAds, LoadCompletesOnlyAfterTheDelay) {
    Service s;
    auto h = s.ads.create("unit-1");
    EXPECT_NE(h, 0u);
    EXPECT_FALSE(s.ads.is_loaded(h));
    // Twice the load delay passes before any load call, which proves that the clock starts at load
    // and not at create.
    s.run(3);
    EXPECT_FALSE(s.ads.is_loaded(h));  // created but never loaded
    s.ads.load(h, s.ads.build_request());
    // 1.4 s is just short of the 1.5 s delay; the next 0.2 s brings it to 1.6 s.
    s.run(1.4);
    EXPECT_FALSE(s.ads.is_loaded(h));
    s.run(0.2);
    EXPECT_TRUE(s.ads.is_loaded(h));
}

TEST(DefaultAds, HandlesAreDistinctAndLoadIndependently) {
    Service s;
    auto a = s.loading();
    s.run(1.0);
    auto b = s.loading();
    EXPECT_NE(a, b);
    // By now a has had 1.6 s and b only 0.6 s, so one shared timer would fail here. The last
    // second takes b to 1.6 s.
    s.run(0.6);
    EXPECT_TRUE(s.ads.is_loaded(a));
    EXPECT_FALSE(s.ads.is_loaded(b));
    s.run(1.0);
    EXPECT_TRUE(s.ads.is_loaded(b));
}

TEST(DefaultAds, ShowOfALoadedAdPutsUpTheCardAndSpendsIt) {
    Service s;
    auto h = s.loading();
    s.run(2);
    DrawCard card;
    s.ads.fill_card(card);
    EXPECT_FALSE(card.visible);

    s.ads.show(h);
    EXPECT_FALSE(s.ads.showing()) << "held for the next scene change, between runs";
    EXPECT_TRUE(s.ads.show_pending());
    // The ad is spent as soon as the show is accepted, before its card is up.
    EXPECT_FALSE(s.ads.is_loaded(h));
    s.ads.scene_changed();
    EXPECT_TRUE(s.ads.showing());
    EXPECT_FALSE(s.ads.show_pending());
    s.ads.fill_card(card);
    EXPECT_TRUE(card.visible);
    EXPECT_EQ(card.art, CardArt::Shop);  // a house promotion, drawn by the game
    EXPECT_NE(card.title.find("Shop"), std::string::npos) << card.title;
    EXPECT_FALSE(card.body.empty());
    EXPECT_FALSE(card.closable);

    EXPECT_TRUE(s.ads.dismiss());
    EXPECT_FALSE(s.ads.showing());
    s.ads.fill_card(card);
    EXPECT_FALSE(card.visible);
    // dismiss reports whether it closed a card, so a second call must return false.
    EXPECT_FALSE(s.ads.dismiss());  // nothing left to consume a tap

    s.show_now(h);  // spent: a second show puts nothing up
    EXPECT_FALSE(s.ads.showing());
    s.ads.scene_changed();
    EXPECT_FALSE(s.ads.showing()) << "a scene change alone puts nothing up";
}

TEST(DefaultAds, ShowWithNothingLoadedOnlyLogs) {
    struct Case {
        const char* name;
        double wait;
        bool use_unknown;
    };
    // The 0.5 s wait leaves the load unfinished. The 2 s wait completes it, so there the unknown
    // handle is the sole reason nothing shows.
    for (const Case c : {Case{"still loading", 0.5, false}, Case{"unknown handle", 2, true}}) {
        SCOPED_TRACE(c.name);
        Service s;
        auto h = s.loading();
        s.run(c.wait);
        s.ads.show(c.use_unknown ? h + 100 : h);
        EXPECT_FALSE(s.ads.showing());
        ASSERT_EQ(s.log.size(), 1u);
        EXPECT_NE(s.log[0].find("nothing shown"), std::string::npos) << s.log[0];
    }
}

TEST(DefaultAds, CloseButtonComesUpAfterItsDelayAndTheCardStaysUntilClosed) {
    Service s;
    auto h = s.loading();
    s.run(2);
    s.show_now(h);
    DrawCard card;
    s.ads.fill_card(card);
    EXPECT_FALSE(s.ads.can_close());
    EXPECT_NE(card.dismiss_hint.find("close this in 5 s"), std::string::npos) << card.dismiss_hint;
    // 4.9 s is just under the 5 s wait, and 0.2 s more crosses it.
    s.run(4.9);
    EXPECT_FALSE(s.ads.can_close());
    s.run(0.2);
    EXPECT_TRUE(s.ads.can_close());
    s.ads.fill_card(card);
    EXPECT_TRUE(card.closable);
    EXPECT_NE(card.dismiss_hint.find("Esc"), std::string::npos) << card.dismiss_hint;
    s.run(60);
    EXPECT_TRUE(s.ads.showing()) << "a card never closes by itself";
}

TEST(DefaultAds, PromotionsTakeTurns) {
    Service s;
    std::vector<CardArt> seen;
    // Three rounds are the fewest that show both promotions and the return to the first.
    for (int i = 0; i < 3; ++i) {
        auto h = s.loading();
        s.run(2);
        s.show_now(h);
        DrawCard card;
        s.ads.fill_card(card);
        seen.push_back(card.art);
        s.ads.dismiss();
    }
    EXPECT_EQ(seen, (std::vector<CardArt>{CardArt::Shop, CardArt::Duel, CardArt::Shop}));
}

TEST(DefaultAds, OneCardAtATime) {
    Service s;
    auto a = s.loading();
    auto b = s.loading();
    s.run(2);
    s.show_now(a);
    // This show is refused and must not be held either: after a is dismissed, b needs a show of
    // its own.
    s.show_now(b);
    EXPECT_TRUE(s.ads.is_loaded(b));  // refused while a is up, so b stays ready
    s.ads.dismiss();
    s.show_now(b);
    EXPECT_TRUE(s.ads.showing());
}

// Runs end one after another; each that scored asks for a show, as the game's hook does.
TEST(DefaultAds, PacingCapsAdsByTheDevicesRunsScoringRunsAndTime) {
    struct Run {
        std::int64_t device_run;  // the device's count with this run
        double seconds;           // its length
        bool scored;
    };
    struct Case {
        const char* name;
        std::vector<Run> runs;
        std::vector<std::int64_t> shown_at;  // device runs whose end put an ad up
    };
    // Builds n consecutive runs of equal length, numbered from first. An empty scored list means
    // that all of them scored; otherwise it needs n entries.
    auto runs = [](std::int64_t first, int n, double seconds, std::vector<bool> scored = {}) {
        std::vector<Run> out;
        for (int i = 0; i < n; ++i)
            out.push_back({first + i, seconds, scored.empty() || scored[static_cast<std::size_t>(i)]});
        return out;
    };
    // With 30 s runs the ad after run 4 is followed by three scoring runs at run 7, but only 90 s
    // have passed; run 8 makes it 120 s. In the third case runs 5 and 6 score nothing, so the
    // three that count are 7, 8 and 9.
    const Case cases[] = {
        {"none in the first three runs, then one per three scoring runs", runs(1, 10, 60), {4, 7, 10}},
        {"no sooner than 120 s after the last", runs(1, 9, 30), {4, 8}},
        {"runs that score nothing do not count", runs(1, 10, 60, {1, 1, 1, 1, 0, 0, 1, 1, 1, 1}), {4, 9}},
        {"a device past its first runs gets one at once", runs(11, 2, 60), {11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Service s(AdPacing{3, 3, 120});
        std::vector<std::int64_t> shown;
        for (const Run& r : c.runs) {
            const auto h = s.loading();
            // Steps of 0.5 add up without rounding, so four 30 s runs make exactly 120 s and the
            // limit itself is tested.
            s.run(r.seconds, 0.5);
            s.ads.run_ended(r.device_run, r.scored);
            // The shortest run, 30 s, far outlasts the 1.5 s load, so pacing is the only thing
            // that can keep the ad from counting as loaded.
            EXPECT_EQ(s.ads.is_loaded(h), s.ads.pacing_allows());
            if (!r.scored) continue;
            s.show_now(h);
            if (s.ads.showing()) shown.push_back(r.device_run);
            // Clears the card for the next run, since a card still up would refuse the next show.
            // It does no harm when none is up.
            s.ads.dismiss();
        }
        EXPECT_EQ(shown, c.shown_at);
    }
}

TEST(DefaultAds, LoadWithoutAdUnitFailsAndIsLogged) {
    Service s;
    auto h = s.ads.create("");
    s.ads.load(h, s.ads.build_request());
    // Twice the load delay, so an ad that is not loaded by now has failed and is not merely
    // pending.
    s.run(3);
    EXPECT_FALSE(s.ads.is_loaded(h));
    ASSERT_EQ(s.log.size(), 1u);
    EXPECT_NE(s.log[0].find("no ad-unit id"), std::string::npos) << s.log[0];
}

TEST(DefaultAds, ForgetsOldHandlesPastTheCap) {
    Service s;
    auto first = s.loading();
    s.run(2);
    // These loads and the first make one more than the cap, so one handle has to go. The first had
    // finished loading, so reading as not loaded shows that it was the one forgotten.
    for (std::size_t n = 0; n < DefaultInterstitialService::kMaxTracked; ++n) s.loading();
    EXPECT_EQ(s.ads.tracked(), DefaultInterstitialService::kMaxTracked);
    EXPECT_FALSE(s.ads.is_loaded(first));
}

TEST(DefaultAds, RejectsBadTimings) {
    // NaN compares false with everything, so a plain check for less than zero would let it
    // through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (auto t : {DefaultInterstitialService::Timing{-1, 5}, DefaultInterstitialService::Timing{1, nan}}) {
        try {
            DefaultInterstitialService bad(t);
            ADD_FAILURE() << "accepted a bad timing";
        } catch (const std::invalid_argument& e) {
            // The message must name a setting whose name ends in "_seconds", not just say that a
            // timing is wrong.
            EXPECT_NE(std::string(e.what()).find("_seconds"), std::string::npos) << e.what();
        }
    }
}
