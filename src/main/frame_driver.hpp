// One driver for every run of the game, in a window, in a browser or headless: a frame source
// brings each frame's device input and real time, the one input mapper turns the input into the
// game's virtual input, input layers add what a run adds (a timeline, the autopilot, a replay),
// the app runs the frame, and sinks take what came of it (the screen, a screenshot, a recording,
// statistics, the dump at the end). The pause when the window goes to the background lives here
// too, so every loop pauses the same way.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/app/app.hpp"
#include "platform/app/input_mapper.hpp"
#include "platform/device/backend.hpp"
#include "platform/device/draw_list.hpp"
#include "platform/services/input.hpp"

namespace ragbrawl {

class InterstitialService;
class PrefStore;
class FrameDriver;

// Where frames come from: a clock and a device.
class FrameSource {
public:
    virtual ~FrameSource() = default;
    // The next frame's device input into `raw` (last frame's events already cleared) and the
    // real seconds since the last frame; false when the run ends here (the window was closed,
    // the last frame of a timed run has run).
    virtual bool next(RawInput& raw, double& real_dt) = 0;
    // The screen the input is mapped on, in pixels.
    virtual int width() const = 0;
    virtual int height() const = 0;
    // The same screen with its pixel ratio and the edges the UI keeps clear of.
    virtual ScreenMetrics screen() const { return ScreenMetrics::plain(width(), height()); }
    // What this frame's keys asked of the window.
    virtual void command(const WindowCommands& /*commands*/) {}
};

// Where frames go.
class FrameSink {
public:
    virtual ~FrameSink() = default;
    // Every frame the game ran, with its delta and input (a frame in the background runs none),
    // and whether the app was asked for the window's pause before it.
    virtual void ran(float /*dt*/, const InputState& /*input*/, bool /*focus_pause*/) {}
    // After every frame; false stops the run as failed (having said why).
    virtual bool frame_done(FrameDriver& /*driver*/, double /*real_dt*/) { return true; }
    // At the end of a run that did not fail; false when this sink failed (having said why).
    virtual bool finish(FrameDriver& /*driver*/) { return true; }
};

class FrameDriver {
public:
    // What a run adds to the mapped input of a frame the game runs, by the frame's number.
    using InputLayer = std::function<void(std::uint64_t frame, InputState&)>;
    // Runs a frame the driver would run, with its mapped input, in the app's place (an online
    // duel: the rollback session decides which frames run and with what).
    using FrameRunner = std::function<void(float dt, const InputState&)>;

    // `unsaved_warning` is shown across the top of a decorated screen while progress is not
    // being saved.
    FrameDriver(App& app, PrefStore& prefs, InterstitialService& ads, std::string unsaved_warning = {});

    // Layers apply in the order added; sinks hear every frame in the order added.
    void add_input(InputLayer layer) { layers_.push_back(std::move(layer)); }
    void add_sink(FrameSink& sink) { sinks_.push_back(&sink); }
    void set_runner(FrameRunner runner) { runner_ = std::move(runner); }

    // Runs one frame from `source`; false when the source ended the run or a sink failed.
    bool step(FrameSource& source);
    // Frames until the source ends the run or the game quits, then every sink's finish; false
    // when a sink failed.
    bool run(FrameSource& source);
    bool finish();
    bool failed() const { return failed_; }

    // Asks the app for the window's pause before this frame runs, as a replay does where the
    // recorded window went to the background; for input layers.
    void request_focus_pause() { focus_pause_ = true; }

    // The page around the game is shown or hidden (a browser tab); hidden pauses like focus loss.
    void set_visible(bool visible);
    // Whether the game runs: the window has the focus and is visible.
    bool running() const { return focused_ && visible_; }

    // The frame just run for a w x h screen: the scene (trails and particles advanced by
    // `effects_dt` first; a screenshot passes 0), the stick a finger holds and the ad card.
    void draw(DrawList& draw, float effects_dt, const ScreenMetrics& screen);
    void draw(DrawList& draw, float effects_dt, int w, int h) {
        this->draw(draw, effects_dt, ScreenMetrics::plain(w, h));
    }
    // A window's frame: `draw` with this frame's effects, then the profile overlay and the
    // unsaved-progress warning.
    void draw_screen(DrawList& draw, double real_dt, const ScreenMetrics& screen);
    void draw_screen(DrawList& draw, double real_dt, int w, int h) {
        draw_screen(draw, real_dt, ScreenMetrics::plain(w, h));
    }

    App& app() { return app_; }
    std::uint64_t frames() const { return frames_; }
    bool profiling() const { return show_profile_; }
    void set_profiling(bool on);
    // Frames per second over the last half second of drawn frames.
    double fps() const { return fps_; }

private:
    void went_to_background(bool was_running);
    void take_window_events(const RawInput& raw);
    void ran(float dt);

    App& app_;
    PrefStore& prefs_;
    InterstitialService& ads_;
    std::string unsaved_warning_;
    InputMapper mapper_;
    std::vector<InputLayer> layers_;
    std::vector<FrameSink*> sinks_;
    FrameRunner runner_;
    RawInput raw_;
    InputState state_;
    bool focused_ = true, visible_ = true, pause_now_ = false, focus_pause_ = false, show_profile_ = false,
         failed_ = false;
    std::uint64_t loads_seen_ = 0, frames_ = 0;
    FrameProfile last_profile_;
    std::string overlay_;
    double fps_ = 0, fps_clock_ = 0;
    int fps_frames_ = 0;
};

}  // namespace ragbrawl
