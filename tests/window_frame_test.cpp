// The frame both window loops share (the desktop's and the browser's): the background, by a lost
// focus or a hidden page, stops game time and brings the player back to the pause overlay; taps
// reach the scene's buttons through it.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "main/game_setup.hpp"
#include "main/replay.hpp"
#include "main/register_all.hpp"
#include "main/window_frame.hpp"
#include "platform/services/ads_recording.hpp"
#include "platform/services/audio_recording.hpp"
#include "platform/services/prefs.hpp"
#include "platform/core/scene_dump.hpp"
#include "platform/services/ui.hpp"

using namespace ragbrawl;

namespace {

// The size of the landscape reference screen, so one reference pixel is one screen pixel here.
constexpr int kW = 1280, kH = 720;
// At this step frames(30) is half a second and frames(60) a full one.
constexpr double kDt = 1.0 / 60.0;

// Drives a WindowFrame without a real window. Member order matters: the app is built on the
// registry, prefs, audio and ads, and the frame on the app, so they are declared in that order and
// destroyed in reverse.
struct Window {
    ComponentRegistry registry;
    // An in-memory store, so each Window starts without saved progress and leaves no file behind.
    std::unique_ptr<PrefStore> prefs = PrefStore::open(":memory:");
    RecordingAudio audio;
    RecordingAds ads;
    std::unique_ptr<App> app;
    std::unique_ptr<WindowFrame> frame;
    RawInput raw;
    DrawList draw;
    WindowFrame::Ran ran;

    // The order is needed: components are registered and the scene list and prefab folder set
    // before the first scene, entry 0 of that list, is loaded.
    Window() {
        register_all_components(registry);
        const std::string assets = RAGBRAWL_ASSET_DIR;
        app = std::make_unique<App>(registry, *prefs, audio, ads, AppSettings{}, 1);
        app->set_scene_list(load_scene_list(assets));
        app->set_prefab_dir(assets + "/prefabs");
        app->load_scene_now(*app->scene_entry(0));
        frame = std::make_unique<WindowFrame>(*app, *prefs, ads, "unsaved");
    }
    // Asks the app on each call, so the reference is to the scene active at that moment.
    Scene& scene() { return *app->active_scene(); }
    // Events put into raw before the call belong to the first of the n frames; they are cleared
    // after it, so the later ones do not see them again.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            frame->take_events(raw);
            frame->run(raw, kDt, kW, kH, {}, ran);
            frame->draw(draw, kDt, kW, kH);
            raw.clear_events();
        }
    }
    // Expects the loaded scene to contain this path; the result of the lookup is not checked for
    // null.
    bool overlay_up() { return scene().find_path("pause/panel")->active(); }
    // Aims at the middle of the object's laid-out rectangle, so the tap goes through real hit
    // testing. Press and release share pointer id 1 and fall in separate frames, so a tap costs
    // two frames.
    void tap(const std::string& path) {
        const ScreenRect r = scene().find_path(path)->get<UIRect>()->screen_rect(kW, kH);
        const Vec2 at{r.x + r.w / 2, r.y + r.h / 2};
        raw.pointer.push_back({PointerEvent::Kind::Down, 1, at});
        frames(1);
        raw.pointer.push_back({PointerEvent::Kind::Up, 1, at});
        frames(1);
    }
};

// Two states are told apart: running() says whether the window lets the game run, the overlay
// whether the player has paused. Coming back restores the first but must leave the second up until
// Resume is tapped.
TEST(WindowFrame, TheBackgroundPausesIntoTheOverlayAndThePlayerResumesFromThere) {
    struct Case {
        const char* name;
        void (*leave)(Window&);
        void (*come_back)(Window&);
    };
    const Case cases[] = {
        {"the window loses the focus", [](Window& w) { w.raw.focus_lost = true; },
         [](Window& w) { w.raw.focus_gained = true; }},
        {"the page is hidden", [](Window& w) { w.frame->set_visible(false); },
         [](Window& w) { w.frame->set_visible(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Window w;
        w.frames(30);
        ASSERT_TRUE(w.frame->running());
        ASSERT_FALSE(w.overlay_up());
        c.leave(w);
        w.frames(1);
        EXPECT_FALSE(w.frame->running());
        // Read after the frame that handles the leaving, so the comparisons below can demand exact
        // equality.
        const double paused_at = w.scene().game_time();
        w.frames(60);
        EXPECT_EQ(w.scene().game_time(), paused_at) << "no game time in the background";
        c.come_back(w);
        w.frames(30);
        EXPECT_TRUE(w.frame->running());
        EXPECT_TRUE(w.overlay_up()) << "the player comes back to the pause overlay";
        EXPECT_EQ(w.app->time_scale(), 0.0f);
        EXPECT_EQ(w.scene().game_time(), paused_at);
        w.tap("pause/panel/card/resume");
        w.frames(30);
        EXPECT_FALSE(w.overlay_up());
        // The 30 frames after the tap make up 0.5 s; asking for more than 0.3 leaves room for the
        // frames spent on resuming.
        EXPECT_GT(w.scene().game_time(), paused_at + 0.3);
    }
}

// Lost focus and a hidden page are tracked separately, and the game runs again only when neither
// holds. Showing the page while the focus is still away is therefore not enough.
TEST(WindowFrame, LeavingTwiceOrBothWaysPausesOnlyOnce) {
    Window w;
    w.frames(30);
    w.raw.focus_lost = true;
    w.frames(1);
    w.frame->set_visible(false);
    w.raw.focus_lost = true;
    w.frames(5);
    w.frame->set_visible(true);
    w.frames(5);
    EXPECT_FALSE(w.frame->running()) << "still without the focus";
    w.raw.focus_gained = true;
    w.frames(5);
    EXPECT_TRUE(w.overlay_up()) << "a second Space would have closed the overlay again";
}

// A recording hears the window's pause as a pause, not as a key, and playing it back on a fresh
// app, the pause asked for where it was, ends in the same state.
TEST(WindowFrame, ARecordingKeepsTheFocusPauseAndPlaysBackToTheSameState) {
    Window w;
    Replay rec;
    // The hook keeps a reference to rec, so rec must live as long as frames are being run.
    w.ran = [&rec](float dt, const InputState& input, bool focus_pause) { rec.add(dt, input, focus_pause); };
    w.frames(30);
    w.raw.focus_lost = true;
    w.frames(10);
    w.raw.focus_gained = true;
    w.frames(10);
    ASSERT_TRUE(w.overlay_up());
    int pauses = 0;
    for (const ReplayFrame& f : rec.frames) {
        if (!f.focus_pause) continue;
        ++pauses;
        EXPECT_EQ(f.dt, 0.0f);
        EXPECT_FALSE(f.input.space_down || f.input.fire2_down || f.input.escape_down) << "no key stands in for it";
    }
    // Ten frames passed without the focus, but only one entry may carry the pause.
    EXPECT_EQ(pauses, 1);

    Window again;
    // Going through text and back puts the file format under test too. Looping over a member of
    // the temporary Replay is sound because binding the member keeps the whole object alive for
    // the loop.
    for (const ReplayFrame& f : Replay::parse(rec.to_text(), "<recording>").frames) {
        // Playback drives the app directly, without the WindowFrame, so the pause has to be
        // requested by hand, before the frame it was recorded with is run.
        if (f.focus_pause) again.app->request_pause(PauseReason::Focus);
        again.app->input().begin_frame(f.input);
        again.app->run_frame(f.dt);
    }
    EXPECT_TRUE(again.overlay_up());
    EXPECT_EQ(dump_scene(again.scene()), dump_scene(w.scene()));
}

}  // namespace
