// The one shared player of hit, break and block sounds, on the object "body_Hit_Audio". Callers
// set the source's volume just before asking for a clip. A hit the player deals and a hit the
// player takes have clips of their own, so the fight can be heard without looking.
#pragma once

#include "fighters/stats.hpp"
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
    Ref<Stats> player_Stats;             // whose hits are dealt and taken; none: every hit alike
    AudioClipList body_Hit_Dealt_Audio;  // the player's weapon strikes another figure
    AudioClipList body_Hit_Taken_Audio;  // the player is struck

    template <class V>
    void describe(V& v) {
        v.field("audio_Source", audio_Source);
        v.field("body_Hit_Audio", body_Hit_Audio);
        v.field("body_Break_Audio", body_Break_Audio);
        v.field("body_Block_Audio", body_Block_Audio);
        v.field("player_Stats", player_Stats);
        v.field("body_Hit_Dealt_Audio", body_Hit_Dealt_Audio);
        v.field("body_Hit_Taken_Audio", body_Hit_Taken_Audio);
    }

    // One clip of the list, uniformly at random, as a one-shot on audio_Source; nothing for an
    // empty list or without a source.
    void PlayRandomAudio(const AudioClipList& clips);
    // The clips for a soft hit on `struck` by a weapon `striker` holds (null: no figure holds
    // it): taken when the player is struck, dealt when the player strikes, else the plain hit
    // clips, which also stand in for an empty list.
    const AudioClipList& hit_clips(const Stats* struck, const Stats* striker) const;
};

}  // namespace ragbrawl
