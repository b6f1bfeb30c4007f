// An audio backend that keeps what was played: for headless runs and tests. Its clock is the
// real time the app hands it each frame; a clip counts as sounding for `clip_seconds`.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device/backend.hpp"

namespace ragbrawl {

class RecordingAudio : public AudioBackend {
public:
    struct Play {
        // This backend's copy of the name: a play allocates nothing once each clip has played once.
        std::string_view clip;
        float volume = 0;      // at its start
        float volume_now = 0;  // follows its source's volume while it sounds
        AudioSourceId source = 0;
        double started = 0;  // on this backend's clock
    };
    std::vector<Play> plays;  // in the order they started
    float listener_volume = 1;
    double clip_seconds = 1;
    double clock = 0;
    std::size_t max_kept = 4096;  // a long headless run keeps only the latest plays

    void play(std::string_view clip, float volume, AudioSourceId source) override {
        if (plays.capacity() < max_kept) plays.reserve(max_kept);  // plays then never grow it
        if (plays.size() >= max_kept) plays.erase(plays.begin(), plays.begin() + static_cast<long>(max_kept / 2));
        auto name = std::find_if(names_.begin(), names_.end(), [&](const auto& n) { return *n == clip; });
        if (name == names_.end()) name = names_.insert(name, std::make_unique<const std::string>(clip));
        plays.push_back({**name, volume, volume, source, clock});
    }
    void set_source_volume(AudioSourceId source, float volume) override {
        if (source == 0) return;
        for (auto it = plays.rbegin(); it != plays.rend() && sounding(*it); ++it)
            if (it->source == source) it->volume_now = volume;
    }
    void set_listener_volume(float v) override { listener_volume = v; }
    void advance(double real_seconds) override {
        if (real_seconds > 0) clock += real_seconds;
    }
    bool sounding(const Play& p) const { return clock < p.started + clip_seconds; }

private:
    std::vector<std::unique_ptr<const std::string>> names_;  // the names `plays` points into
};

}  // namespace ragbrawl
