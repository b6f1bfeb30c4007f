// Interfaces between the runtime and a device backend (SDL window, headless, tests).
// Plain data in, plain data out: backends know nothing of scenes or game rules.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/device/draw_list.hpp"

namespace ragbrawl {

// Names the source a clip plays on, so that a later volume of that source reaches the clip while
// it still sounds; 0 is no source.
using AudioSourceId = std::uint64_t;

// Sound output. Clips are named; a backend may synthesise them.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Plays `clip` once at `volume` (0..1, the source's volume) on `source`.
    virtual void play(std::string_view clip, float volume, AudioSourceId source) = 0;
    // A source's new volume (0..1), applied to every clip of it still sounding.
    virtual void set_source_volume(AudioSourceId source, float volume) = 0;
    // Global listener volume (0..1), applied to everything playing and to come.
    virtual void set_listener_volume(float volume) = 0;
    // Real time passing, once per frame; backends with a clock of their own ignore it.
    virtual void advance(double real_seconds) { (void)real_seconds; }
};

// Raw device input of one frame, in the device's own words: where fingers and the mouse went,
// which keys and controller buttons went down or up, where the controllers' sticks stand. What
// any of it means to the game (steering, "Fire1", a UI button) is the input mapper's business.
struct PointerEvent {
    enum class Kind { Down, Move, Up } kind = Kind::Down;
    std::int64_t id = 0;  // finger id, or 0 for the mouse
    Vec2 pos;             // pixels, origin top-left
};

// Controllers a frame reports on; controller N is player N's.
inline constexpr int kMaxPads = 2;
// A KeyEvent's `pad` for the keyboard.
inline constexpr int kKeyboard = -1;

// A key or controller button going down or up. Keyboard keys go by their key names ("W",
// "Left Shift", "Return", "Keypad Enter", "Up"), controller buttons by their button names
// ("a", "b", "back", "start", "dpup", "leftshoulder"; "righttrigger" while the trigger is past
// half way). A key held down does not repeat.
struct KeyEvent {
    std::string key;
    int pad = kKeyboard;  // kKeyboard, or the controller (0 .. kMaxPads - 1)
    bool down = true;
};

struct RawInput {
    std::vector<PointerEvent> pointer;  // in arrival order
    std::vector<KeyEvent> keys;         // in arrival order
    // Each controller's analog stick, dead zone applied, each axis -1..1, y up; zero when the
    // controller is missing.
    std::array<Vec2, kMaxPads> pad_stick{};
    bool quit_requested = false;
    bool focus_lost = false, focus_gained = false;
    bool render_reset = false;  // the renderer lost its textures (cached drawings must go)

    void clear_events() {
        pointer.clear();
        keys.clear();
        quit_requested = focus_lost = focus_gained = render_reset = false;
    }
};

// A window or offscreen target that shows draw lists.
class VideoBackend {
public:
    virtual ~VideoBackend() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual void present(const DrawList& list) = 0;
    // Writes the last presented frame as PNG; returns false with `error` set on failure.
    virtual bool save_png(const std::string& path, std::string& error) = 0;
};

// What a phone's browser offers beyond picture and sound: vibration, and a way back into full
// screen after the player left it. The defaults are a device with neither (desktop, headless).
class DeviceFeatures {
public:
    virtual ~DeviceFeatures() = default;
    virtual bool can_vibrate() const { return false; }
    // Vibrates `pattern_ms`: on, off, on, ... milliseconds; replaces a vibration still running.
    virtual void vibrate(std::span<const std::int32_t> pattern_ms) { (void)pattern_ms; }
    // True while full screen is possible here and the page is not in it.
    virtual bool fullscreen_offered() const { return false; }
    // Asks for full screen (and the landscape the device prefers); only right after a tap.
    virtual void enter_fullscreen() {}
};

}  // namespace ragbrawl
