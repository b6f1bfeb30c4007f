/*
 * Passes a source's one-shot clips to its scene's sound output and keeps the volume there in step
 * with the field.
 */
#include "platform/services/audio.hpp"

#include <algorithm>
#include <cmath>

namespace ragbrawl {

namespace {

// A NaN or infinite volume counts as silence.
float audible(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

}  // namespace

void AudioSource::play_one_shot(std::string_view clip) {
    if (clip.empty()) return;
    SceneSound& sound = scene().service<SceneSound>();
    // Comes before play() so that a value written straight into the field is used.
    send_volume();
    if (source_id_ == 0) source_id_ = sound.new_source_id();
    sound.play(clip, sent_volume_, source_id_);
}

void AudioSource::set_volume(float v) {
    volume = v;
    send_volume();
}

void AudioSource::send_volume() {
    const float v = audible(volume);
    if (v == sent_volume_) return;
    sent_volume_ = v;
    // Nothing sounds before the first clip.
    if (source_id_ != 0) scene().service<SceneSound>().set_source_volume(source_id_, v);
}

}  // namespace ragbrawl
