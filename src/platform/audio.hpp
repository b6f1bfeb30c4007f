// Audio components: a source plays one-shot clips at its volume; clips are named.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.hpp"
#include "platform/runtime.hpp"

using AudioClip = std::string;
using AudioClipList = std::vector<AudioClip>;

class AudioSource : public Component {
public:
    static constexpr const char* kTypeName = "AudioSource";
    // The source's volume: every clip it plays sounds at it, also the ones already sounding
    // when it changes. Set it at run time with `set_volume`; a value written straight into the
    // field reaches the clips still sounding at the next `PlayOneShot`.
    float volume = 1;

    // Plays `clip` once over whatever the source is already playing.
    void PlayOneShot(std::string_view clip);
    void set_volume(float v);

    template <class V>
    void describe(V& v) { v.field("volume", volume); }

private:
    // Hands the volume to the backend when it differs from the last one handed over.
    void send_volume();

    AudioSourceId source_id_ = 0;  // named by the app at the first clip
    float sent_volume_ = 1;
};

// What a headless backend heard: for tests and replays.
struct PlayedClip {
    std::string clip;
    float volume = 0;
    double game_time = 0;
};
