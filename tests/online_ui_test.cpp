// "Play online" shows only where the platform can open a room and not over the winner screen, and
// a tap asks the platform to open one.
#include "ui/online_ui.hpp"

#include <gtest/gtest.h>

#include "test_support.hpp"

using namespace ragbrawl;

namespace {

// The button starts inactive, so only Online_UI can be what makes it appear. Its tap reaches
// Play_Online_Tap through the target and component named on the Button.
const std::string kScene = R"({"objects": [
  {"name": "hud", "components": [{"type": "Online_UI", "button": "/hud/online", "cover": "/winner"}], "children": [
    {"name": "online", "active": false, "components": [
      {"type": "UIRect", "anchor": [1, 1], "pivot": [1, 1], "size": [260, 88]},
      {"type": "Button", "target": "/hud", "component": "Online_UI", "handler": "Play_Online_Tap"}]}]},
  {"name": "winner", "active": false, "components": [{"type": "UIRect", "size": [400, 400]}]}]})";

TEST(OnlineUI, TheButtonShowsWhereOnlinePlayIsPossibleAndNotOverTheWinnerScreen) {
    struct Case {
        const char* name;
        bool can_open, winner_up, shown;
    } cases[] = {
        {"browser, duel on", true, false, true},
        {"browser, winner screen up", true, true, false},
        {"no opener (desktop)", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        int opened = 0;
        // Leaving the opener unset is how the desktop case says that no room can be opened.
        if (c.can_open) w.app->set_online_opener([&] { ++opened; });
        SceneSource src;
        src.file = "hud.json";
        src.name = "hud";
        w.app->adopt_scene(load_scene_text(*w.app, kScene, src));
        w.frames(1);
        // The winner screen is switched after the scene has already run a frame, so the button has
        // to follow the change rather than settle its state once at load.
        w.scene().find_path("winner")->set_active(c.winner_up);
        w.frames(2);
        EXPECT_EQ(w.scene().find_path("hud/online")->active(), c.shown);
        // The tap is queued even when the button is hidden, which proves that hiding also blocks
        // the handler.
        w.input.taps.emplace_back("hud/online");
        w.frames(1);
        EXPECT_EQ(opened, c.shown ? 1 : 0) << "a hidden button opens nothing";
    }
}

}  // namespace
