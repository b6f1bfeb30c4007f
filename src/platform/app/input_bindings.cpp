/*
 * Holds the control table and the matching rules for looking a key up in it. A key may match
 * several rows and each of them counts: "a" on controller 0 both fires and confirms. Both lookups
 * share one matching test, so they agree on which rows a key reaches.
 */
#include "platform/app/input_bindings.hpp"

#include <algorithm>
#include <iterator>

namespace ragbrawl {

namespace {

using A = InputAction;
using Alt = InputBinding::Alt;

// Rows that name no player carry 0, which is read only for keyboard steering and "Fire1". The two
// "Return" rows are split by Alt, so one press never both confirms and toggles full screen.
constexpr InputBinding kDefault[] = {
    // Player 1 on the left of the keyboard, player 2 (the local duel) on the arrows and the right.
    {"W", kKeyboard, A::SteerUp, 0},
    {"S", kKeyboard, A::SteerDown, 0},
    {"A", kKeyboard, A::SteerLeft, 0},
    {"D", kKeyboard, A::SteerRight, 0},
    {"Left Shift", kKeyboard, A::Fire1, 0},
    {"J", kKeyboard, A::Fire1, 0},
    {"Up", kKeyboard, A::SteerUp, 1},
    {"Down", kKeyboard, A::SteerDown, 1},
    {"Left", kKeyboard, A::SteerLeft, 1},
    {"Right", kKeyboard, A::SteerRight, 1},
    {"Right Shift", kKeyboard, A::Fire1, 1},
    {"Right Ctrl", kKeyboard, A::Fire1, 1},
    {"Keypad Enter", kKeyboard, A::Fire1, 1},
    {"K", kKeyboard, A::Fire2},
    {"Left Ctrl", kKeyboard, A::Fire2},
    {"Space", kKeyboard, A::Space},
    {"Escape", kKeyboard, A::Escape},
    {"AC Back", kKeyboard, A::Escape},
    {"Return", kKeyboard, A::UiKey, 0, "confirm", Alt::NotHeld},
    {"Return", kKeyboard, A::Fullscreen, 0, {}, Alt::Held},
    {"F11", kKeyboard, A::Fullscreen},
    {"F3", kKeyboard, A::Profile},
    {"M", kKeyboard, A::UiKey, 0, "sound"},
    {"-", kKeyboard, A::UiKey, 0, "volume_down"},
    {"Keypad -", kKeyboard, A::UiKey, 0, "volume_down"},
    {"=", kKeyboard, A::UiKey, 0, "volume_up"},
    {"Keypad +", kKeyboard, A::UiKey, 0, "volume_up"},
    // Every controller steers and fires for its own player; the first one also works the menus.
    {"dpup", kAnyPad, A::SteerUp},
    {"dpdown", kAnyPad, A::SteerDown},
    {"dpleft", kAnyPad, A::SteerLeft},
    {"dpright", kAnyPad, A::SteerRight},
    {"a", kAnyPad, A::Fire1},
    {"righttrigger", kAnyPad, A::Fire1},
    {"back", kAnyPad, A::Escape},
    {"b", 0, A::Fire2},
    {"start", 0, A::Fire2},
    {"a", 0, A::UiKey, 0, "confirm"},
    {"y", 0, A::UiKey, 0, "sound"},
    {"leftshoulder", 0, A::UiKey, 0, "volume_down"},
    {"rightshoulder", 0, A::UiKey, 0, "volume_up"},
};

}  // namespace

std::span<const InputBinding> default_bindings() { return kDefault; }

bool binds(const InputBinding& b, std::string_view key, int pad) {
    if (b.key != key) return false;
    // With the keyboard on either side the numbers must be equal; otherwise a kAnyPad row would
    // also answer to a keyboard key of the same name.
    if (b.pad == kKeyboard || pad == kKeyboard) return b.pad == pad;
    return b.pad == kAnyPad || b.pad == pad;
}

bool key_is_bound(std::span<const InputBinding> bindings, int pad, std::string_view key) {
    // The Alt keys have no row in the default table, so the search below would miss them.
    if (pad == kKeyboard && std::find(std::begin(kAltKeys), std::end(kAltKeys), key) != std::end(kAltKeys)) return true;
    return std::any_of(bindings.begin(), bindings.end(), [&](const InputBinding& b) { return binds(b, key, pad); });
}

}  // namespace ragbrawl
