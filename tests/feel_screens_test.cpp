// What a player sees between the hits, as screenshots of the shipped scenes at desktop and
// phone sizes: the interstitial card, banners and cards of the run, the HUD gauges, the pause
// overlay, the first-run hint, the shop and the duel.
#include "feel_screens_support.hpp"

#include "fighters/stats.hpp"
#include "platform/card_layout.hpp"
#include "run/manager.hpp"

TEST(FeelScreens, InterstitialShowsAHousePromotionAndItsCloseButtonAfterTheDelay) {
    for (const ScreenSize size : kScreens) {
        SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
        ShippedScene s;
        s.frames(2);
        s.at("total").get<Manager>()->score = 2;
        s.at("player").get<Stats>()->hp = 0;
        s.frames(1);
        ASSERT_TRUE(s.ads.showing());
        const CardLayout l = card_layout(size.w, size.h);
        auto close_px = [&](const Shot& shot) {
            return shot.px(static_cast<int>(l.close.x + l.close.w * 0.2f), static_cast<int>(l.close.y + l.close.h * 0.5f));
        };
        const Shot early = s.shoot(size.w, size.h, "card_early");
        EXPECT_FALSE(is_white(close_px(early))) << "no close button before the delay";
        s.seconds(1.6f);
        const Shot shot = s.shoot(size.w, size.h, "card");
        EXPECT_TRUE(is_white(close_px(shot))) << "the close button is up";
        // The shop promotion's gold bag and coins fill its picture.
        auto gold = [](Rgb c) { return c.r > 200 && c.g > 150 && c.b < 110; };
        const float ax0 = l.art.x / size.w, ay0 = l.art.y / size.h;
        EXPECT_GT(shot.count(ax0, ay0, ax0 + l.art.w / size.w, ay0 + l.art.h / size.h, gold), size.w * size.h / 200);
    }
}
