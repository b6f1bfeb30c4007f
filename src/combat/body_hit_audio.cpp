/*
 * Picks a clip list by who struck whom, and plays a random clip from a given list.
 */
#include "combat/body_hit_audio.hpp"

#include "platform/app/app.hpp"
#include "platform/core/random.hpp"

namespace ragbrawl {

void Body_Hit_Audio::PlayRandomAudio(const AudioClipList& clips) {
    if (clips.empty()) return;
    // Drawn before the source is looked up, so a missing source still uses up a random number.
    const int pick = random().index(static_cast<int>(clips.size()));
    if (AudioSource* source = audio_Source.get()) source->play_one_shot(clips[static_cast<std::size_t>(pick)]);
}

const AudioClipList& Body_Hit_Audio::hit_clips(const Stats* struck, const Stats* striker) const {
    const Stats* player = player_Stats.get();
    if (player && struck == player && !body_Hit_Taken_Audio.empty()) return body_Hit_Taken_Audio;
    // A player hit by their own weapon never counts as dealt.
    if (player && striker == player && struck != player && !body_Hit_Dealt_Audio.empty()) return body_Hit_Dealt_Audio;
    return body_Hit_Audio;
}

}  // namespace ragbrawl
