// "Share replay" follows the card it sits on, only where the platform can share, and a tap hands
// the run to the platform's sharer.
#include "ui/share_replay_ui.hpp"

#include <gtest/gtest.h>

#include "test_support.hpp"

using namespace ragbrawl;

namespace {

// Panel and button both start switched off, so a button found active later was switched on by code
// that ran during the test's frames.
const std::string kScene = R"({"objects": [{"name": "card", "components": [
    {"type": "UIRect", "size": [10, 10]},
    {"type": "Share_Replay_UI", "panel": "card/panel", "button": "card/share"}], "children": [
  {"name": "panel", "active": false, "components": [{"type": "UIRect", "size": [400, 400]}]},
  {"name": "share", "active": false, "components": [
    {"type": "UIRect", "anchor": [0.5, 0.5], "pivot": [0.5, 0.5], "size": [300, 64]},
    {"type": "Button", "target": "card", "component": "Share_Replay_UI", "handler": "Share_Tap"}]}]}]})";

void load_card(TestWorld& w) {
    SceneSource src;
    src.file = "card.json";
    src.name = "card";
    w.app->adopt_scene(load_scene_text(*w.app, kScene, src));
}

TEST(ShareReplay, TheButtonShowsWithTheCardWhereSharingIsPossible) {
    struct Case {
        const char* name;
        bool can_share, card_up, shown;
    } cases[] = {
        {"card up, browser", true, true, true},
        {"card down, browser", true, false, false},
        {"card up, no sharer", false, true, false},
    };
    for (const Case& c : cases) {
        // Each case gets a new world and its own count, so no tap or sharer carries over to the
        // next.
        SCOPED_TRACE(c.name);
        TestWorld w;
        int shared = 0;
        // The sharer goes in before the card loads; a case without one stands for a platform that
        // cannot share.
        if (c.can_share) w.app->set_replay_sharer([&] { ++shared; });
        load_card(w);
        w.frames(1);
        w.scene().find_path("card/panel")->set_active(c.card_up);
        // The panel is switched by hand, so frames must run before the button can follow it.
        w.frames(2);
        EXPECT_EQ(w.scene().find_path("card/share")->active(), c.shown);
        // The tap names the button by path, so it is sent even when the button is hidden, and the
        // count must then stay 0.
        w.input.taps.emplace_back("card/share");
        w.frames(1);
        EXPECT_EQ(shared, c.shown ? 1 : 0) << "a hidden button shares nothing";
    }
}

}  // namespace
