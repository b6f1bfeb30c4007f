// A window's side of the frame driver, for the desktop loop and the browser's: the window's
// device and clock as a frame source, and the window as the screen sink.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "main/frame_driver.hpp"
#include "main/frame_times.hpp"
#include "platform/sdl/sdl_input.hpp"
#include "platform/sdl/sdl_window.hpp"
#include "platform/services/input_script.hpp"

namespace ragbrawl {

class WindowSource : public FrameSource {
public:
    // `clock` gives the real seconds since the last frame (pacing as it needs to);
    // `toggle_fullscreen` does what F11 asks. A run ends when the window is closed, or after
    // `last_frame` frames. A `script`'s device events join the window's own.
    WindowSource(SdlWindow& window, SdlInput& input, std::function<double()> clock,
                 std::function<void()> toggle_fullscreen, std::uint64_t last_frame = UINT64_MAX,
                 const InputScript* script = nullptr);
    bool next(RawInput& raw, double& real_dt) override;
    int width() const override { return window_.width(); }
    int height() const override { return window_.height(); }
    ScreenMetrics screen() const override { return window_.screen(); }
    void command(const WindowCommands& commands) override;
    // When the last frame's work began (after the wait for it).
    std::chrono::steady_clock::time_point work_start() const { return work_start_; }

private:
    SdlWindow& window_;
    SdlInput& input_;
    std::function<double()> clock_;
    std::function<void()> toggle_fullscreen_;
    std::uint64_t last_frame_, frames_ = 0;
    const InputScript* script_;
    std::chrono::steady_clock::time_point work_start_;
};

// Draws every frame into the window; with `times`, measures each frame's work and drawing.
class ScreenSink : public FrameSink {
public:
    ScreenSink(SdlWindow& window, const WindowSource& source, FrameTimes* times = nullptr)
        : window_(window), source_(source), times_(times) {}
    bool frame_done(FrameDriver& driver, double real_dt) override;

private:
    SdlWindow& window_;
    const WindowSource& source_;
    FrameTimes* times_;
    DrawList draw_;
};

}  // namespace ragbrawl
