#include "combat/body_hit_audio.hpp"

#include "platform/app/app.hpp"
#include "platform/core/random.hpp"

namespace ragbrawl {

void Body_Hit_Audio::PlayRandomAudio(const AudioClipList& clips) {
    if (clips.empty()) return;
    const int pick = random().index(static_cast<int>(clips.size()));
    if (AudioSource* source = audio_Source.get()) source->play_one_shot(clips[static_cast<std::size_t>(pick)]);
}

}  // namespace ragbrawl
