// Interfaces between the runtime and a device backend (SDL window, headless, tests).
// Plain data in, plain data out: backends know nothing of scenes or game rules.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device/draw_list.hpp"
#include "platform/core/math.hpp"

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

// Raw device input of one frame, before the runtime maps it to virtual buttons and UI taps.
struct PointerEvent {
    enum class Kind { Down, Move, Up } kind = Kind::Down;
    std::int64_t id = 0;  // finger id, or 0 for the mouse
    Vec2 pos;             // pixels, origin top-left
};

struct RawInput {
    std::vector<PointerEvent> pointer;  // in arrival order
    // Keys and buttons that went down this frame.
    bool space_down = false, escape_down = false, fire2_down = false;
    bool fullscreen_toggle = false, profile_toggle = false;
    // Keys that stand for UI buttons this frame, by the name buttons give in their `key` field
    // ("confirm", "sound", "volume_down", "volume_up"): keyboards and controllers reach buttons so.
    std::vector<std::string> ui_keys;
    bool quit_requested = false;
    bool focus_lost = false, focus_gained = false;
    bool render_reset = false;  // the renderer lost its textures (cached drawings must go)
    // Held digital steering (keyboard / d-pad), each -1, 0 or 1, and analog stick (-1..1).
    Vec2 keys_axis;
    Vec2 stick_axis;
    bool fire1_key_held = false;  // a key or controller button that holds "Fire1"
    // Second player's steering for the local duel (other keyboard half / second controller).
    Vec2 keys_axis_p2;
    Vec2 stick_axis_p2;
    bool fire1_key_held_p2 = false;

    void clear_events() {
        pointer.clear();
        space_down = escape_down = fire2_down = false;
        fullscreen_toggle = profile_toggle = quit_requested = false;
        ui_keys.clear();
        focus_lost = focus_gained = render_reset = false;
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

}  // namespace ragbrawl
