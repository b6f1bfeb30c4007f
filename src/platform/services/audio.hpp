// Audio components: a source plays one-shot clips at its volume; clips are named. Sounds go to
// the AudioBackend its scene is given (the app's, which also keeps the log of played clips).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/runtime.hpp"

namespace ragbrawl {

using AudioClip = std::string;
using AudioClipList = std::vector<AudioClip>;

class AudioSource : public Component {
public:
    static constexpr const char* kTypeName = "AudioSource";
    float volume = 1;

    // Plays `clip` once over whatever the source is already playing.
    void play_one_shot(std::string_view clip);

    template <class V>
    void describe(V& v) { v.field("volume", volume); }
};

// What a headless backend heard: for tests and replays.
struct PlayedClip {
    std::string clip;
    float volume = 0;
    double game_time = 0;
};

}  // namespace ragbrawl
