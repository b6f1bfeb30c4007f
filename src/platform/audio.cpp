/*
 * Plays a component's clips through the app, all under one source id taken at the first clip, so a
 * later volume change can reach clips still sounding.
 */
#include "platform/audio.hpp"

#include <algorithm>
#include <cmath>

#include "platform/app.hpp"

namespace {

// NaN and infinities become silence; 1.5 becomes 1.
float audible(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

}  // namespace

void AudioSource::PlayOneShot(std::string_view clip) {
    if (clip.empty()) return;
    send_volume();
    if (source_id_ == 0) source_id_ = app().new_audio_source_id();
    app().play_clip(clip, sent_volume_, source_id_);
}

void AudioSource::set_volume(float v) {
    volume = v;
    send_volume();
}

void AudioSource::send_volume() {
    const float v = audible(volume);
    if (v == sent_volume_) return;
    sent_volume_ = v;
    if (source_id_ != 0) app().set_source_volume(source_id_, v);  // nothing sounds before the first clip
}
