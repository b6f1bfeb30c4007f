/*
 * Feeds a headless run its frames and writes what comes out of it. TimelineSource hands out one
 * frame per next() call until its count is used up, while the sinks act when a frame is done or at
 * the end of the run. A sink that cannot write its file prints a line to its error stream and
 * returns false.
 */
#include "main/frame_io.hpp"

#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>

#include "platform/app/input_bindings.hpp"
#include "platform/core/scene_dump.hpp"
#include "run/saved_keys.hpp"

namespace ragbrawl {

InputScript load_timeline(const std::filesystem::path& file) {
    InputScript script = InputScript::load_file(file);
    script.check_keys([](int pad, std::string_view key) { return key_is_bound(default_bindings(), pad, key); });
    return script;
}

TimelineSource::TimelineSource(std::uint64_t frames, const InputScript* script, const Replay* replay)
    : frames_(frames), script_(script), replay_(replay) {}

bool TimelineSource::next(RawInput& raw, double& real_dt) {
    if (next_ >= frames_) return false;
    // Frames are numbered from 0 here. A replay gives its recorded delta for each frame it has;
    // past its end, or without a replay, the step is 1/60 s.
    real_dt = replay_ && next_ < replay_->frames.size() ? replay_->frames[static_cast<std::size_t>(next_)].dt : kFrame;
    raw.pad_stick = {};  // the timeline is the only device
    if (script_) script_->device_input(next_, raw);
    ++next_;
    return true;
}

ScreenshotSink::ScreenshotSink(std::uint64_t at, bool at_end, Save save, std::ostream& err)
    : at_(at), at_end_(at_end), save_(std::move(save)), err_(err) {}

bool ScreenshotSink::take(FrameDriver& driver) {
    // Set before saving, so a failed screenshot is not tried again on a later frame or in
    // finish().
    taken_ = true;
    std::string error;
    if (save_(driver, error)) return true;
    err_ << "ragbrawl: screenshot failed: " << error << "\n";
    return false;
}

// With at_ = 120, frames 1 to 119 pass and the picture is taken once frame 120 is done; later
// calls return at once through taken_.
bool ScreenshotSink::frame_done(FrameDriver& driver, double) { return taken_ || driver.frames() < at_ || take(driver); }

bool ScreenshotSink::finish(FrameDriver& driver) { return taken_ || !at_end_ || take(driver); }

ReplayRecorder::ReplayRecorder(std::uint32_t seed, std::string scene, const PrefStore& prefs,
                               const DeviceSettings& device) {
    record_.seed = seed;
    record_.scene = std::move(scene);
    // One entry for each row of kSavedKeys. run_headless() plays a replay from these values only
    // if there is at least one entry.
    for (const PrefRange& key : kSavedKeys) record_.progress.emplace_back(key.key, prefs.get_int(key.key));
    record_.device.assign(device.values().begin(), device.values().end());
}

bool RecordingSink::finish(FrameDriver&) {
    try {
        replay().save(file_);
        return true;
    } catch (const std::exception& e) {
        err_ << "ragbrawl: " << e.what() << "\n";
        return false;
    }
}

bool DumpSink::finish(FrameDriver& driver) {
    std::ofstream f(file_, std::ios::binary | std::ios::trunc);
    f << dump_scene(*driver.app().active_scene()).dump(2) << "\n";
    if (f) return true;
    err_ << "ragbrawl: cannot write " << file_ << "\n";
    return false;
}

}  // namespace ragbrawl
