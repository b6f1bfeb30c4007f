/*
 * Synthesises the clips once at construction, then plays them as one-shots on mixer channels. Two
 * arrays indexed by channel remember the volume and source of the clip last started there. What
 * the mixer gets is that volume times the listener's, so either can change while a clip sounds. If
 * the subsystem or the device cannot be opened, `open_` stays false and `clips_` stays empty,
 * which turns playback into a no-op.
 */
#include "platform/sdl/sdl_audio.hpp"

#include <algorithm>
#include <cmath>

#include "platform/sdl/synth.hpp"

namespace ragbrawl {

namespace {

// NaN would pass through std::clamp and reach the integer rounding in apply_volume(), so
// non-finite input becomes silence.
float clamp_volume(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

}  // namespace

SdlAudio::SdlAudio() : audio_(SDL_INIT_AUDIO) {
    if (!audio_.ok()) {
        SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "sound off: SDL audio cannot start: %s", SDL_GetError());
        return;
    }
    if (Mix_OpenAudio(kFrequency, AUDIO_S16SYS, 2, 1024) != 0) {
        SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "sound off: no audio device could be opened: %s", Mix_GetError());
        return;
    }
    open_ = true;
    const int channels = Mix_AllocateChannels(kChannels);
    // Sized by the count the mixer reports, not by kChannels, since channel numbers index these
    // arrays directly.
    channel_volume_.assign(static_cast<std::size_t>(std::max(channels, 0)), 1.0f);
    channel_source_.assign(channel_volume_.size(), 0);

    for (std::string_view name : synth::clip_names()) {
        // Wrapping the samples as WAV lets the mixer convert them to whatever format the
        // device ended up with.
        const auto wav = synth::to_wav(synth::make_clip(name, kFrequency), kFrequency);
        // The final 1 makes the mixer close the SDL_RWops. The chunk holds its own converted
        // samples, so `wav` may go at the end of the iteration.
        sdl::ChunkPtr chunk(Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1));
        if (!chunk) {
            SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "cannot load synthesised clip %.*s: %s",
                        static_cast<int>(name.size()), name.data(), Mix_GetError());
            continue;
        }
        clips_.emplace(std::string(name), std::move(chunk));
    }
}

SdlAudio::~SdlAudio() {
    if (!open_) return;
    // Playback stops before its chunks are freed, and they are freed while the mixer is still
    // open. The `audio_` member goes after this body, so the subsystem outlasts the device.
    Mix_HaltChannel(-1);
    clips_.clear();
    Mix_CloseAudio();
}

bool SdlAudio::has_clip(std::string_view clip) const { return clips_.find(clip) != clips_.end(); }

std::string SdlAudio::driver() const {
    const char* name = open_ ? SDL_GetCurrentAudioDriver() : nullptr;
    return name ? name : "";
}

void SdlAudio::play(std::string_view clip, float volume, AudioSourceId source) {
    auto it = clips_.find(clip);
    if (it == clips_.end()) {
        // Unknown names are logged even when silent, so typos show up on machines without sound.
        const bool known =
            std::find(synth::clip_names().begin(), synth::clip_names().end(), clip) != synth::clip_names().end();
        // Known names get here too, when there is no device or their clip failed to load, and stay
        // out of the log.
        if (!known && unknown_logged_.emplace(clip).second)
            SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "unknown sound clip \"%.*s\" (not played)",
                        static_cast<int>(clip.size()), clip.data());
        return;
    }
    volume = clamp_volume(volume);
    // A silent clip of a source still takes a channel: the source's volume may rise while it lasts.
    if (!open_ || (volume <= 0 && source == 0)) return;
    int channel = Mix_GroupAvailable(-1);
    if (channel < 0) {
        channel = Mix_GroupOldest(-1);
        if (channel < 0) return;
        Mix_HaltChannel(channel);
    }
    if (static_cast<std::size_t>(channel) >= channel_volume_.size()) return;
    channel_volume_[static_cast<std::size_t>(channel)] = volume;
    channel_source_[static_cast<std::size_t>(channel)] = source;
    apply_volume(channel);  // before starting, so the first samples already have it
    Mix_PlayChannel(channel, it->second.get(), 0);
}

void SdlAudio::set_source_volume(AudioSourceId source, float volume) {
    if (!open_ || source == 0) return;
    volume = clamp_volume(volume);
    for (std::size_t c = 0; c < channel_source_.size(); ++c) {
        // An entry in `channel_source_` outlives its clip, so the playing test skips channels
        // whose clip has ended.
        if (channel_source_[c] != source || !Mix_Playing(static_cast<int>(c))) continue;
        channel_volume_[c] = volume;
        apply_volume(static_cast<int>(c));
    }
}

void SdlAudio::set_listener_volume(float volume) {
    // Stored even without a device, so listener_volume() still reports the setting.
    listener_ = clamp_volume(volume);
    if (!open_) return;
    for (std::size_t c = 0; c < channel_volume_.size(); ++c) apply_volume(static_cast<int>(c));
}

void SdlAudio::apply_volume(int channel) {
    // A clip at 0.5 under a listener at 0.5 gives 0.25, which is 32 on the mixer's scale of 128.
    const float v = channel_volume_[static_cast<std::size_t>(channel)] * listener_;
    Mix_Volume(channel, static_cast<int>(std::lround(v * MIX_MAX_VOLUME)));
}

}  // namespace ragbrawl
