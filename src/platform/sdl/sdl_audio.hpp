// Sound through SDL2_mixer with clips synthesised at start-up. Without an audio device the
// game runs silent (one message in the log), never fails.
//
// Tests can route output to a file with SDL's disk driver: set SDL_AUDIODRIVER=disk and
// SDL_DISKAUDIOFILE=path before constructing.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/device/backend.hpp"
#include "platform/sdl/sdl_handles.hpp"

namespace ragbrawl {

class SdlAudio : public AudioBackend {
public:
    static constexpr int kFrequency = 44100;
    static constexpr int kChannels = 32;  // one-shots that may overlap

    SdlAudio();
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Plays on a free channel (the oldest one is cut when all are busy). Unknown clip names
    // are logged once each and play nothing.
    void play(std::string_view clip, float volume, AudioSourceId source) override;
    // Rescales the channels still playing a clip of `source`.
    void set_source_volume(AudioSourceId source, float volume) override;
    // Rescales every channel, playing or not, keeping each one-shot's own volume.
    void set_listener_volume(float volume) override;

    bool available() const { return open_; }
    float listener_volume() const { return listener_; }
    bool has_clip(std::string_view clip) const;
    // Name of SDL's audio driver in use, or "" when silent.
    std::string driver() const;

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    void apply_volume(int channel);

    sdl::Subsystem audio_;
    bool open_ = false;
    float listener_ = 1;
    std::vector<float> channel_volume_;          // each channel's one-shot volume, before the listener's
    std::vector<AudioSourceId> channel_source_;  // the source of each channel's last clip
    std::unordered_map<std::string, sdl::ChunkPtr, Hash, std::equal_to<>> clips_;
    std::unordered_set<std::string, Hash, std::equal_to<>> unknown_logged_;
};

}  // namespace ragbrawl
