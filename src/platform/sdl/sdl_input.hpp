// Turns SDL events into RawInput: mouse and touch as pointers (pixels), keys and controller
// buttons by name as they go down and up, and the controllers' sticks (controller 1 is player
// 1's, controller 2 the local duel's player 2's). What a key means is the input mapper's
// business, not this class's.
#pragma once

#include <bitset>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "platform/device/backend.hpp"
#include "platform/sdl/pointer_space.hpp"
#include "platform/sdl/sdl_handles.hpp"

namespace ragbrawl {

// Radial dead zone: sticks inside `dead` read zero, the rest is rescaled to reach 1 at the rim.
Vec2 apply_dead_zone(Vec2 raw, float dead);

class SdlInput {
public:
    static constexpr float kStickDeadZone = 0.15f;
    // A trigger past this reads as its button ("righttrigger") held.
    static constexpr float kTriggerHeld = 0.5f;

    // Starts SDL's event and game controller subsystems; works without controller support
    // (logged once). Throws SdlError when SDL events cannot start at all.
    SdlInput();
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    // Clears last frame's events in `out`, drains SDL's event queue into it and reports the
    // sticks.
    void pump(RawInput& out, const PointerSpace& space);

    // Applies one event (pump's step; callable directly with made-up events).
    void handle(const SDL_Event& e, RawInput& out, const PointerSpace& space);
    // Writes where the controllers' sticks stand into `out`.
    void update_sticks(RawInput& out) const;

    // Ends everything held with Up events, pointers, keys and buttons alike (focus loss does
    // this).
    void release_all(RawInput& out);

    int controller_count() const { return static_cast<int>(pads_.size()); }

private:
    struct Pad {
        SDL_JoystickID id = -1;
        sdl::ControllerPtr controller;
        Vec2 stick;  // raw, SDL orientation (y down), -1..1
        bool trigger_held = false;
        std::bitset<SDL_CONTROLLER_BUTTON_MAX> buttons;
    };

    void on_key(const SDL_KeyboardEvent& k, bool down, RawInput& out);
    void set_button(std::size_t pad, SDL_GameControllerButton b, bool down, RawInput& out);
    void set_trigger(std::size_t pad, bool held, RawInput& out);
    // Up (or Down again) events for every button a controller holds, under its number `pad`.
    void report_held(std::size_t pad, bool down, RawInput& out) const;
    void on_controller_added(int device_index);
    void on_controller_removed(SDL_JoystickID id, RawInput& out);
    // Index of the pad with this instance id (0 = player 1, 1 = player 2), or -1.
    int pad_index(SDL_JoystickID id) const;
    bool key(SDL_Scancode s) const { return keys_[static_cast<std::size_t>(s)]; }

    sdl::Subsystem events_;
    sdl::Subsystem controllers_;
    std::bitset<SDL_NUM_SCANCODES> keys_;
    bool mouse_down_ = false;
    Vec2 mouse_pos_;
    std::vector<Pad> pads_;
    // (touch device, finger) -> our pointer id; ids start at 1 because 0 is the mouse.
    std::map<std::pair<SDL_TouchID, SDL_FingerID>, std::pair<std::int64_t, Vec2>> fingers_;
    std::int64_t next_finger_id_ = 1;
};

}  // namespace ragbrawl
