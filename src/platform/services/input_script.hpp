// Headless input timeline: a JSON script of per-frame input for scripted runs and tests.
//   {"version": 1, "frames": [
//     {"frame": 0, "joystick": [x, y], "fire1": true},            held states, per player,
//     {"frame": 30, "press": ["Space", "Escape", "Fire2"]},      until changed
//     {"frame": 40, "tap": ["menu/shop_button"]},                 events of that frame only
//     {"frame": 90, "player": 1, "joystick": [0, 0], "fire1": false} ]}
// "press" also takes "Fire1": held for that frame only (per player), whatever the held state.
// A timeline may also speak as a device, through the game's own input mapping:
//     {"frame": 5, "pointer": [{"id": 1, "down": [900, 400]}, {"id": 1, "move": [990, 400]}]},
//     {"frame": 9, "key_down": ["W", "D"]}, {"frame": 60, "key_up": ["W"]},
//     {"frame": 9, "pad": 1, "key_down": ["a"], "stick": [0.5, 0]}     a controller's
// pointer positions in pixels of the run's screen; "stick" is held until changed.
// Entries may come in any order; entries of the same frame apply in file order.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device/backend.hpp"
#include "platform/services/input.hpp"

namespace ragbrawl {

class InputScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A default-constructed script has no entries: neutral input on every frame.
class InputScript {
public:
    static InputScript load_file(const std::filesystem::path& path);
    static InputScript parse(const std::string& text, const std::string& source_name);

    // Sets `state` to this frame's input: held states as of `frame`, and only this frame's
    // events (earlier events are cleared).
    void apply(std::uint64_t frame, InputState& state) const;
    // Adds this frame's input to `state` as mapped from the device: the held states the script
    // has set replace what is there, its events add to it.
    void add_to(std::uint64_t frame, InputState& state) const;
    // Adds this frame's device events to `raw`, and sets the sticks of the controllers the
    // script has moved as they stand then.
    void device_input(std::uint64_t frame, RawInput& raw) const;
    // Refuses a key no control answers to (a typo would quietly do nothing), naming the entry:
    // `known(pad, key)` says whether one does, `pad` being kKeyboard for the keyboard.
    void check_keys(const std::function<bool(int pad, std::string_view key)>& known) const;
    // The highest frame number any entry names (0 for a script without entries).
    std::uint64_t last_frame() const { return last_frame_; }

private:
    template <class T>
    struct Change {
        std::uint64_t frame;
        T value;
    };
    struct Events {
        std::uint64_t frame = 0;
        bool space = false, escape = false, fire2 = false;
        std::array<bool, kMaxPlayers> fire1{};
        std::vector<std::string> taps;
        std::vector<PointerEvent> pointer;
        std::vector<KeyEvent> keys;
    };
    const Events* events_at(std::uint64_t frame) const;

    // Changes sorted by frame; the last one at or before a frame is the state then.
    std::array<std::vector<Change<Vec2>>, kMaxPlayers> joystick_;
    std::array<std::vector<Change<bool>>, kMaxPlayers> fire1_;
    std::array<std::vector<Change<Vec2>>, kMaxPads> pad_stick_;
    std::vector<Events> events_;  // one per frame that has any, sorted by frame
    struct KeyUse {
        std::string where;  // the entry and its key, as messages name them
        int pad;
        std::string key;
    };
    std::vector<KeyUse> key_uses_;
    std::string source_;
    std::uint64_t last_frame_ = 0;
};

}  // namespace ragbrawl
