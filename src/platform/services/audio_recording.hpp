// An audio backend that keeps what was played: for headless runs and tests.
#pragma once

#include <string>
#include <vector>

#include "platform/device/backend.hpp"

namespace ragbrawl {

class RecordingAudio : public AudioBackend {
public:
    struct Play {
        std::string clip;
        float volume = 0;
    };
    std::vector<Play> plays;
    float listener_volume = 1;
    std::size_t max_kept = 4096;  // a long headless run keeps only the latest plays

    void play(std::string_view clip, float volume) override {
        if (plays.size() >= max_kept) plays.erase(plays.begin(), plays.begin() + static_cast<long>(max_kept / 2));
        plays.push_back({std::string(clip), volume});
    }
    void set_listener_volume(float v) override { listener_volume = v; }
};

}  // namespace ragbrawl
