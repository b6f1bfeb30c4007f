// Audio components: a source plays one-shot clips at its volume; clips are named. Sounds go to
// the SceneSound its scene is lent (the app's, which also keeps the log of played clips).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/runtime.hpp"
#include "platform/device/backend.hpp"

namespace ragbrawl {

using AudioClip = std::string;
using AudioClipList = std::vector<AudioClip>;

// The sound output a scene is lent: a device output that also names sources, with names no
// other source of the run shares, so that a source's later volume reaches its own clips only.
class SceneSound : public AudioBackend {
public:
    // A name for a new audio source, never 0 and never reused in the run.
    virtual AudioSourceId new_source_id() = 0;
};

class AudioSource : public Component {
public:
    static constexpr const char* kTypeName = "AudioSource";
    // The source's volume: every clip it plays sounds at it, also the ones already sounding
    // when it changes. Set it at run time with `set_volume`; a value written straight into the
    // field reaches the clips still sounding at the next `play_one_shot`.
    float volume = 1;

    // Plays `clip` once over whatever the source is already playing.
    void play_one_shot(std::string_view clip);
    void set_volume(float v);

    template <class V>
    void describe(V& v) {
        v.field("volume", volume);
    }

private:
    // Hands the volume to the backend when it differs from the last one handed over.
    void send_volume();

    AudioSourceId source_id_ = 0;  // named by the scene's sound output at the first clip
    float sent_volume_ = 1;
};

// What a headless backend heard: for tests and replays. The name is the app's copy, kept as
// long as the app, so that logging a play allocates nothing once each clip has played once.
struct PlayedClip {
    std::string_view clip;
    float volume = 0;
    double game_time = 0;
};

}  // namespace ragbrawl
