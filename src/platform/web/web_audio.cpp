/*
 * Puts off creating SdlAudio until start() and forwards calls to it from then on. Pause state and
 * listener volume are remembered from the beginning and applied by start(), while earlier clips
 * and source volumes are dropped.
 */
#include "platform/web/web_audio.hpp"

#include <SDL_mixer.h>
#include <emscripten.h>

#include "platform/sdl/sdl_audio.hpp"

namespace ragbrawl {

// Defined here, where SdlAudio is a complete type, because unique_ptr needs that to destroy it.
WebAudio::WebAudio() = default;
WebAudio::~WebAudio() = default;

void WebAudio::start() {
    if (tried_) return;
    // Set before opening, so a failed attempt is not repeated on later gestures.
    tried_ = true;
    sdl_ = std::make_unique<SdlAudio>();  // logs and stays silent when WebAudio is missing
    sdl_->set_listener_volume(listener_);
    if (paused_ && sdl_->available()) Mix_Pause(-1);
}

void WebAudio::set_paused(bool paused) {
    paused_ = paused;
    if (!sdl_ || !sdl_->available()) return;
    if (paused) {
        // Channel -1 addresses all mixer channels.
        Mix_Pause(-1);
    } else {
        Mix_Resume(-1);
    }
}

void WebAudio::play(std::string_view clip, float volume, AudioSourceId source) {
    // Clips requested during a pause are discarded, not queued for the resume.
    if (sdl_ && !paused_) sdl_->play(clip, volume, source);
}

void WebAudio::set_source_volume(AudioSourceId source, float volume) {
    if (sdl_) sdl_->set_source_volume(source, volume);
}

void WebAudio::set_listener_volume(float volume) {
    listener_ = volume;
    if (sdl_) sdl_->set_listener_volume(volume);
}

std::string WebAudio::state() const {
    if (!tried_) return "waiting for a gesture";
    // sdl_ is set whenever tried_ is, so no null check is needed.
    if (!sdl_->available()) return "unavailable";
    // JavaScript, which the C++ formatter would break ("===").
    // clang-format off
    const int running = EM_ASM_INT({
        var sdl = Module['SDL2'];
        return sdl && sdl.audioContext && sdl.audioContext.state === 'running' ? 1 : 0;
    });
    // clang-format on
    return running ? "running" : "suspended";
}

}  // namespace ragbrawl
