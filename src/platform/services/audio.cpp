#include "platform/services/audio.hpp"

#include <algorithm>
#include <cmath>

#include "platform/device/backend.hpp"

namespace ragbrawl {

void AudioSource::play_one_shot(std::string_view clip) {
    if (clip.empty()) return;
    const float v = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    scene().service<AudioBackend>().play(clip, v);
}

}  // namespace ragbrawl
