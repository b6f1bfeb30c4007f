/*
 * Feeds the frame driver from a window and shows what the driver draws. For each frame, next
 * gathers the device events, lets the clock pace the loop and stamps the start of work; frame_done
 * then draws, presents and measures against that stamp, which it reads from the source.
 */
#include "main/window_io.hpp"

namespace ragbrawl {

WindowSource::WindowSource(SdlWindow& window, SdlInput& input, std::function<double()> clock,
                           std::function<void()> toggle_fullscreen, std::uint64_t last_frame, const InputScript* script)
    : window_(window),
      input_(input),
      clock_(std::move(clock)),
      toggle_fullscreen_(std::move(toggle_fullscreen)),
      last_frame_(last_frame),
      script_(script) {}

bool WindowSource::next(RawInput& raw, double& real_dt) {
    if (frames_ >= last_frame_) return false;
    input_.pump(raw, window_.pointer_space());
    if (raw.quit_requested) return false;
    if (raw.render_reset) window_.invalidate_caches();
    // The script is asked before frames_ goes up, so its first frame is 0, and a last_frame of 3
    // delivers frames 0, 1 and 2.
    if (script_) script_->device_input(frames_, raw);
    real_dt = clock_();
    // Taken after clock_ returns, so a pacing wait inside it stays out of the measured work.
    work_start_ = std::chrono::steady_clock::now();
    ++frames_;
    return true;
}

void WindowSource::command(const WindowCommands& commands) {
    if (commands.fullscreen_toggle && toggle_fullscreen_) toggle_fullscreen_();
}

bool ScreenSink::frame_done(FrameDriver& driver, double real_dt) {
    const auto t0 = std::chrono::steady_clock::now();
    driver.draw_screen(draw_, real_dt, window_.screen());
    window_.present(draw_);
    if (times_) {
        const auto done = std::chrono::steady_clock::now();
        times_->add(std::chrono::duration<double>(done - source_.work_start()).count(),
                    std::chrono::duration<double>(done - t0).count());
    }
    if (driver.profiling())
        driver.app().profile().render += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return true;
}

}  // namespace ragbrawl
