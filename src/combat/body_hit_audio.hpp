// The one shared player of hit, break and block sounds, on the object "body_Hit_Audio". Callers
// set the source's volume just before asking for a clip.
#pragma once

#include "platform/core/runtime.hpp"
#include "platform/services/audio.hpp"

namespace ragbrawl {

class Body_Hit_Audio : public Component {
public:
    static constexpr const char* kTypeName = "Body_Hit_Audio";

    Ref<AudioSource> audio_Source;
    AudioClipList body_Hit_Audio;
    AudioClipList body_Break_Audio;
    AudioClipList body_Block_Audio;

    template <class V>
    void describe(V& v) {
        v.field("audio_Source", audio_Source);
        v.field("body_Hit_Audio", body_Hit_Audio);
        v.field("body_Break_Audio", body_Break_Audio);
        v.field("body_Block_Audio", body_Block_Audio);
    }

    // One clip of the list, uniformly at random, as a one-shot on audio_Source; nothing for an
    // empty list or without a source.
    void PlayRandomAudio(const AudioClipList& clips);
};

}  // namespace ragbrawl
