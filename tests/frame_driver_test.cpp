// The frame driver every loop shares (the desktop's, the browser's, headless runs): the
// background, by a lost focus or a hidden page, stops game time and brings the player back to the
// pause overlay; taps reach the scene's buttons through it.
#include "main/frame_driver.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "main/frame_io.hpp"
#include "main/replay.hpp"
#include "platform/core/scene_dump.hpp"
#include "platform/services/ui.hpp"
#include "test_support.hpp"

using namespace ragbrawl;

namespace {

constexpr int kW = 1280, kH = 720;
constexpr double kDt = 1.0 / 60.0;

// Frames of the test's own device input on a kW x kH screen.
class TestSource : public FrameSource {
public:
    // Keeps a reference, so what a test writes to its input between frames is what the next frame
    // delivers.
    explicit TestSource(RawInput& raw) : raw_(raw) {}
    bool next(RawInput& raw, double& real_dt) override {
        raw = raw_;
        // Cleared after the copy, so a queued event reaches one frame and is not repeated in the
        // next.
        raw_.clear_events();
        real_dt = kDt;
        // This source never runs out; the tests bound the run by the number of steps they ask for.
        return true;
    }
    int width() const override { return kW; }
    int height() const override { return kH; }

private:
    RawInput& raw_;
};

struct Window : TestWorld {
    std::unique_ptr<FrameDriver> frame;
    RawInput raw;
    // Bound to `raw`, which is declared above it and so exists first and outlives it.
    TestSource source{raw};
    DrawList draw;

    Window() {
        load_game_scene(0);
        frame = std::make_unique<FrameDriver>(*app, *prefs, ads, "unsaved");
    }
    // Returns nothing because `ASSERT_TRUE` needs a void function; a failed step ends this helper,
    // not the test that called it.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(frame->step(source));
            frame->draw_screen(draw, kDt, kW, kH);
        }
    }
    bool overlay_up() { return scene().find_path("pause/panel")->active(); }
    // Presses the middle of the rect, in the same kW x kH the source reports, and lets go a frame
    // later with the same pointer id so the two make one tap. The path must exist and have a
    // `UIRect`.
    void tap(const std::string& path) {
        const ScreenRect r = scene().find_path(path)->get<UIRect>()->screen_rect(kW, kH);
        const Vec2 at{r.x + r.w / 2, r.y + r.h / 2};
        raw.pointer.push_back({PointerEvent::Kind::Down, 1, at});
        frames(1);
        raw.pointer.push_back({PointerEvent::Kind::Up, 1, at});
        frames(1);
    }
};

TEST(FrameDriver, TheBackgroundPausesIntoTheOverlayAndThePlayerResumesFromThere) {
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
        // The loss takes effect in a frame, so the paused time is read after this one. The 60
        // steps that follow must still succeed while game time stands still.
        w.frames(1);
        EXPECT_FALSE(w.frame->running());
        const double paused_at = w.scene().game_time();
        w.frames(60);
        EXPECT_EQ(w.scene().game_time(), paused_at) << "no game time in the background";
        c.come_back(w);
        w.frames(30);
        EXPECT_TRUE(w.frame->running());
        EXPECT_TRUE(w.overlay_up()) << "the player comes back to the pause overlay";
        // Coming back restarts the driver but not the game: frames run again with a time scale of
        // 0 until the player resumes.
        EXPECT_EQ(w.app->time_scale(), 0.0f);
        EXPECT_EQ(w.scene().game_time(), paused_at);
        w.tap("pause/panel/card/resume");
        w.frames(30);
        EXPECT_FALSE(w.overlay_up());
        // 30 frames are half a second, and 0.3 leaves room for the resume itself to take a few
        // frames.
        EXPECT_GT(w.scene().game_time(), paused_at + 0.3);
    }
}

TEST(FrameDriver, LeavingTwiceOrBothWaysPausesOnlyOnce) {
    Window w;
    w.frames(30);
    w.raw.focus_lost = true;
    w.frames(1);
    w.frame->set_visible(false);
    w.raw.focus_lost = true;
    w.frames(5);
    w.frame->set_visible(true);
    w.frames(5);
    // The page is visible again, but hiding and lost focus are tracked separately, and both have
    // to end before the driver runs.
    EXPECT_FALSE(w.frame->running()) << "still without the focus";
    w.raw.focus_gained = true;
    w.frames(5);
    EXPECT_TRUE(w.overlay_up()) << "a second Space would have closed the overlay again";
}

// A recording hears the window's pause as a pause, not as a key, and playing it back on a fresh
// app, the pause asked for where it was, ends in the same state.
TEST(FrameDriver, ARecordingKeepsTheFocusPauseAndPlaysBackToTheSameState) {
    struct Recorder : FrameSink {
        Replay rec;
        void ran(float dt, const InputState& input, bool focus_pause) override { rec.add(dt, input, focus_pause); }
    };
    Window w;
    Recorder recorder;
    w.frame->add_sink(recorder);
    // A reference, so it sees the frames recorded from here on; the driver likewise reports to
    // `recorder` itself and not to a copy.
    const Replay& rec = recorder.rec;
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
        // The pause frame carries no time, so playing it back cannot advance the game before the
        // overlay is up.
        EXPECT_EQ(f.dt, 0.0f);
        EXPECT_FALSE(f.input.space_down || f.input.fire2_down || f.input.escape_down) << "no key stands in for it";
    }
    EXPECT_EQ(pauses, 1);

    Window again;
    // Goes through the text form, so writing and parsing must keep `dt`, the input and the pause
    // mark exactly; a small loss would show in the scene dump.
    for (const ReplayFrame& f : Replay::parse(rec.to_text(), "<recording>").frames) {
        // Asked for before its frame runs, as in the recording. `again` drives the app directly
        // and leaves its own frame driver unused.
        if (f.focus_pause) again.app->request_pause(PauseReason::Focus);
        again.app->input().begin_frame(f.input);
        again.app->run_frame(f.dt);
    }
    EXPECT_TRUE(again.overlay_up());
    EXPECT_EQ(dump_scene(again.scene()), dump_scene(w.scene()));
}

// Sinks hear every frame in the order added; one that fails stops the run there, and finishing
// stops at the first sink that fails, so nothing after a failed screenshot is written.
TEST(FrameDriver, AFailingSinkStopsTheRunAndTheSinksAfterIt) {
    struct Log : FrameSink {
        std::string name;
        // Shared by both sinks, so the one list shows how their calls interleave.
        std::vector<std::string>& log;
        std::uint64_t fail_at_frame = 0;  // 0: never
        bool fail_finish = false;
        Log(std::string n, std::vector<std::string>& l) : name(std::move(n)), log(l) {}
        void ran(float, const InputState&, bool) override { log.push_back(name + " ran"); }
        bool frame_done(FrameDriver& d, double) override {
            log.push_back(name + " frame " + std::to_string(d.frames()));
            // The count is already 1 when the first frame is done, so a `fail_at_frame` of 0 never
            // matches.
            return d.frames() != fail_at_frame;
        }
        bool finish(FrameDriver&) override {
            log.push_back(name + " finish");
            return !fail_finish;
        }
    };
    struct Case {
        const char* name;
        std::uint64_t fail_at_frame;
        bool fail_finish;
        bool ok;
        std::vector<std::string> log;
    };
    // `ran` reaches both sinks before the first `frame_done`, so "b ran" appears even when a fails
    // frame 1. That failure skips b's `frame_done`, the second frame and both finishes; a failed
    // finish skips only b's.
    const Case cases[] = {
        {"all well",
         0,
         false,
         true,
         {"a ran", "b ran", "a frame 1", "b frame 1", "a ran", "b ran", "a frame 2", "b frame 2", "a finish",
          "b finish"}},
        {"a frame fails", 1, false, false, {"a ran", "b ran", "a frame 1"}},
        {"a finish fails",
         0,
         true,
         false,
         {"a ran", "b ran", "a frame 1", "b frame 1", "a ran", "b ran", "a frame 2", "b frame 2", "a finish"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Window w;
        std::vector<std::string> log;
        Log a("a", log), b("b", log);
        // Only a, the first added, is made to fail; b is there to show what is no longer called.
        a.fail_at_frame = c.fail_at_frame;
        a.fail_finish = c.fail_finish;
        w.frame->add_sink(a);
        w.frame->add_sink(b);
        TimelineSource two_frames(2, nullptr);
        EXPECT_EQ(w.frame->run(two_frames), c.ok);
        EXPECT_EQ(log, c.log);
    }
}

}  // namespace
