// The browser's replays: the page hands over a replay it opened (a file picker, a dropped file,
// ?replay=URL), the game plays it at the browser's pace from the progress it was recorded with,
// and "Share replay" hands the run recorded so far back to the page for the share sheet.
#pragma once

#include <cstdint>
#include <string>

#include "main/frame_driver.hpp"
#include "main/replay.hpp"
#include "platform/sdl/sdl_input.hpp"
#include "platform/sdl/sdl_window.hpp"

namespace ragbrawl {

enum class PageReplay { None = 0, Loading = 1, Ready = 2, Failed = 3 };

// What the page has opened: with Ready, the file's `bytes` and `name`; with Failed, `error`
// (it could not be fetched or read).
PageReplay page_replay(std::string& bytes, std::string& name, std::string& error);
// The page's share sheet, else a download, for a compact replay file.
void page_share_replay(const std::string& bytes);
// The replay's place for the page's "Replay" label.
void page_replay_progress(std::uint64_t frame, std::uint64_t frames, bool ended);
// The opened file is no replay this game plays: the page says so and forgets the file.
void page_replay_refused(const std::string& message);

// A replay's frames: the recorded deltas, and no device input (the window's events are still
// taken and dropped, so the page keeps answering and the game never hears a touch).
class ReplayPlayback : public FrameSource {
public:
    ReplayPlayback(SdlWindow& window, SdlInput& input, const Replay& replay)
        : window_(window), input_(input), replay_(replay) {}
    bool next(RawInput& raw, double& real_dt) override;
    int width() const override { return window_.width(); }
    int height() const override { return window_.height(); }
    std::uint64_t played() const { return next_; }
    std::uint64_t frames() const { return replay_.frames.size(); }
    bool ended() const { return next_ >= frames(); }
    // Seconds the next frame lasts, as recorded.
    double next_dt() const { return ended() ? 0 : replay_.frames[static_cast<std::size_t>(next_)].dt; }

private:
    SdlWindow& window_;
    SdlInput& input_;
    const Replay& replay_;
    RawInput dropped_;
    std::uint64_t next_ = 0;
};

}  // namespace ragbrawl
