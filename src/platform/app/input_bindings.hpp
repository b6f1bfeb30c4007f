// Which key or controller button does what: the game's controls as a table, read by the input
// mapper. A key's meaning is a row here, never a branch in a backend.
#pragma once

#include <span>
#include <string_view>

#include "platform/device/backend.hpp"

namespace ragbrawl {

enum class InputAction {
    SteerUp,
    SteerDown,
    SteerLeft,
    SteerRight,  // held: digital steering
    Fire1,       // held: "Fire1" without steering
    Fire2,
    Space,
    Escape,  // pressed: the frame's virtual presses
    UiKey,   // pressed: taps the button that names `ui_key`
    Fullscreen,
    Profile,  // pressed: asks the window
};

// A binding's `pad` for every controller.
inline constexpr int kAnyPad = -2;

struct InputBinding {
    enum class Alt { Any, Held, NotHeld };

    std::string_view key;  // the KeyEvent's name
    int pad = kKeyboard;   // kKeyboard, kAnyPad or one controller's number
    InputAction action = InputAction::Fire1;
    // Whom a keyboard key steers and holds "Fire1" for; a controller serves its own player.
    int player = 0;
    std::string_view ui_key = {};  // for UiKey: "confirm", "sound", "volume_down", "volume_up"
    Alt alt = Alt::Any;            // whether an Alt key must be held (keyboard)
};

// The keys a binding's `alt` reads.
inline constexpr std::string_view kAltKeys[] = {"Left Alt", "Right Alt"};

// Whether `b` answers to this key of `pad` (kKeyboard or a controller).
bool binds(const InputBinding& b, std::string_view key, int pad);

// The controls of the game on a keyboard and up to two controllers.
std::span<const InputBinding> default_bindings();

// Whether a key of `pad` (kKeyboard or a controller) does anything: a binding's key, or a
// modifier a binding reads (Alt).
bool key_is_bound(std::span<const InputBinding> bindings, int pad, std::string_view key);

}  // namespace ragbrawl
