// The frame sources and sinks every run may use: the fixed headless clock with its timeline, a
// screenshot at a frame, the recording of a run, the dump at the end. The window's own source and
// screen live beside the window loops (window_io).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>

#include "main/frame_driver.hpp"
#include "main/replay.hpp"
#include "platform/services/device_settings.hpp"
#include "platform/services/input_script.hpp"
#include "platform/services/prefs.hpp"

namespace ragbrawl {

// Reads an input timeline and refuses keys no control answers to; throws InputScriptError.
InputScript load_timeline(const std::filesystem::path& file);

// Headless frames: exactly 1/60 s each (or a replay's own deltas) on a screen of a fixed size,
// the device input coming from a timeline.
class TimelineSource : public FrameSource {
public:
    static constexpr float kFrame = 1.0f / 60.0f;
    static constexpr int kWidth = 1280, kHeight = 720;

    // `script` and `replay` may be null; they must outlive the source.
    TimelineSource(std::uint64_t frames, const InputScript* script, const Replay* replay = nullptr);
    bool next(RawInput& raw, double& real_dt) override;
    int width() const override { return kWidth; }
    int height() const override { return kHeight; }

private:
    std::uint64_t frames_, next_ = 0;
    const InputScript* script_;
    const Replay* replay_;
};

// Saves one screenshot when the run reaches frame `at` (frames counted from 1), or at its end
// when it never got there and `at_end` is set.
class ScreenshotSink : public FrameSink {
public:
    using Save = std::function<bool(FrameDriver& driver, std::string& error)>;
    ScreenshotSink(std::uint64_t at, bool at_end, Save save, std::ostream& err);
    bool frame_done(FrameDriver& driver, double real_dt) override;
    bool finish(FrameDriver& driver) override;

private:
    bool take(FrameDriver& driver);

    std::uint64_t at_;
    bool at_end_, taken_ = false;
    Save save_;
    std::ostream& err_;
};

// Records every frame the game ran, from the progress in `prefs` and the device's settings when
// the recorder is made (before the first frame).
class ReplayRecorder : public FrameSink {
public:
    ReplayRecorder(std::uint32_t seed, std::string scene, const PrefStore& prefs, const DeviceSettings& device);
    void ran(float dt, const InputState& input, bool focus_pause) override { record_.add(dt, input, focus_pause); }
    const Replay& replay() const { return record_; }

private:
    Replay record_;
};

// A recorder that writes the replay to `file` at the end.
class RecordingSink : public ReplayRecorder {
public:
    RecordingSink(std::uint32_t seed, std::string scene, const PrefStore& prefs, const DeviceSettings& device,
                  std::string file, std::ostream& err)
        : ReplayRecorder(seed, std::move(scene), prefs, device), file_(std::move(file)), err_(err) {}
    bool finish(FrameDriver& driver) override;

private:
    std::string file_;
    std::ostream& err_;
};

// Writes the final object tree with every component's fields.
class DumpSink : public FrameSink {
public:
    DumpSink(std::string file, std::ostream& err) : file_(std::move(file)), err_(err) {}
    bool finish(FrameDriver& driver) override;

private:
    std::string file_;
    std::ostream& err_;
};

}  // namespace ragbrawl
