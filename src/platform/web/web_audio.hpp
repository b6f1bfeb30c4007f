// Sound in the browser: SDL's WebAudio output, opened on the player's first tap or key because
// browsers keep audio shut until a gesture. Sounds asked for before that are not played.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/device/backend.hpp"

namespace ragbrawl {

class SdlAudio;

class WebAudio : public AudioBackend {
public:
    WebAudio();
    ~WebAudio() override;
    WebAudio(const WebAudio&) = delete;
    WebAudio& operator=(const WebAudio&) = delete;

    // Call from inside a gesture's event handler: opens the audio device once.
    void start();
    // Silences what plays while the page is hidden; resumes when it shows again.
    void set_paused(bool paused);

    void play(std::string_view clip, float volume, AudioSourceId source) override;
    void set_source_volume(AudioSourceId source, float volume) override;
    void set_listener_volume(float volume) override;

    // "waiting for a gesture", "running", "suspended" or "unavailable".
    std::string state() const;

private:
    std::unique_ptr<SdlAudio> sdl_;
    bool tried_ = false;
    bool paused_ = false;
    float listener_ = 1;
};

}  // namespace ragbrawl
