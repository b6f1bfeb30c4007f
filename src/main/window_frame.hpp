// One frame of the game in a window, the part the desktop loop and the browser loop share: device
// input mapped to the game's virtual input (the ad card's and the scene's buttons, the floating
// sticks, keys), the pause when the window goes to the background, and the draw list with the
// card, the profile overlay and the unsaved-progress warning. The loops around it bring the
// device: its events, its clock and pacing, and where the drawing goes.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "platform/app/app.hpp"
#include "platform/device/backend.hpp"
#include "platform/device/draw_list.hpp"
#include "platform/services/input.hpp"
#include "platform/services/joystick.hpp"

namespace ragbrawl {

class InterstitialService;
class PrefStore;

// Build index of the local duel, whose screen halves steer one player each.
inline constexpr int kDuelBuildIndex = 2;

// Maps raw device input to the game's virtual input for one frame.
class InputMapper {
public:
    void map(const RawInput& raw, Scene& scene, InterstitialService& ads, int w, int h, bool duel, InputState& out);
    // Lets go of every finger (focus loss, scene change).
    void release();
    void draw(DrawList& list, bool duel) const;

private:
    FloatingJoystick sticks_[kMaxPlayers]{FloatingJoystick(JoystickSettings{110, true, false, 0.5f}),
                                          FloatingJoystick(JoystickSettings{110, true, false, 0.5f})};
    std::vector<std::int64_t> claimed_;
};

// The F3 overlay: frame rate and time per phase of the loop between two profile snapshots.
std::string profile_overlay(const FrameProfile& now, const FrameProfile& then, double fps);

// Frame times of a window run, for --frame-stats: the work of each frame (input, simulation,
// drawing and presenting; the pacing wait left out) and the drawing part alone.
class FrameTimes {
public:
    void add(double work_s, double draw_s);
    void report(std::ostream& out, const std::string& renderer, int w, int h) const;

private:
    std::vector<float> work_, draw_;
};

class WindowFrame {
public:
    // `unsaved_warning` is shown across the top while progress is not being saved.
    WindowFrame(App& app, PrefStore& prefs, InterstitialService& ads, std::string unsaved_warning);

    // The profile toggle and focus changes among this frame's device events.
    void take_events(const RawInput& raw);
    // The page around the game is shown or hidden (a browser tab); hidden pauses like focus loss.
    void set_visible(bool visible);
    // Whether the game runs: the window has the focus and is visible.
    bool running() const { return focused_ && visible_; }

    // What a loop adds to the mapped input of a running frame (a script, the autopilot), and
    // what it hears of every frame the game ran (recording): the real delta, the input and
    // whether the window asked the app for a pause before it.
    using Adjust = std::function<void(InputState&)>;
    using Ran = std::function<void(float real_dt, const InputState&, bool focus_pause)>;
    // Runs the game for one frame of `real_dt` seconds on a w x h screen. In the background no
    // game time passes; the frame the window goes there, a running game is asked to pause and
    // runs one frame without time to take it up, so the player comes back to the pause overlay
    // rather than to a fight in progress.
    void run(const RawInput& raw, double real_dt, int w, int h, const Adjust& adjust = {}, const Ran& ran = {});
    // The frame just run, into `draw`, for a w x h screen.
    void draw(DrawList& draw, double real_dt, int w, int h);

    bool profiling() const { return show_profile_; }
    void set_profiling(bool on);
    // Frames per second over the last half second.
    double fps() const { return fps_; }

private:
    void went_to_background(bool was_running);

    App& app_;
    PrefStore& prefs_;
    InterstitialService& ads_;
    std::string unsaved_warning_;
    InputMapper mapper_;
    InputState state_;
    bool focused_ = true, visible_ = true, pause_now_ = false, show_profile_ = false;
    std::uint64_t loads_seen_ = 0;
    FrameProfile last_profile_;
    std::string overlay_;
    double fps_ = 0, fps_clock_ = 0;
    int fps_frames_ = 0;
};

}  // namespace ragbrawl
