// The one way from device input to the game's virtual input of a frame, for the window, the
// browser and headless runs alike: presses go to the ad card while it shows, then to the
// scene's buttons; free fingers become floating sticks (one per player's strip of the screen
// when the scene has a stick for more than one player); keys and controller buttons act by the
// bindings; digital keys and analog sticks combine into one steering of at most length 1.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/app/input_bindings.hpp"
#include "platform/device/backend.hpp"
#include "platform/device/draw_list.hpp"
#include "platform/services/input.hpp"
#include "platform/services/joystick.hpp"

namespace ragbrawl {

class InterstitialService;
class Scene;

// What a frame's keys ask of the window rather than of the game.
struct WindowCommands {
    bool fullscreen_toggle = false;
    bool profile_toggle = false;
};

class InputMapper {
public:
    explicit InputMapper(std::span<const InputBinding> bindings = default_bindings());

    // A new scene: fingers are let go (a stick held through a reload must not steer the new
    // scene) and the screen is split among the players the scene has sticks for.
    void scene_changed(Scene& scene);
    // Maps one frame of device input on `screen` into `out`, which it replaces.
    WindowCommands map(const RawInput& raw, Scene& scene, const InterstitialService& ads, const ScreenMetrics& screen,
                       InputState& out);
    WindowCommands map(const RawInput& raw, Scene& scene, const InterstitialService& ads, int w, int h,
                       InputState& out) {
        return map(raw, scene, ads, ScreenMetrics::plain(w, h), out);
    }
    // Lets go of every finger, key and button (the window went to the background).
    void release();
    // The stick a finger holds, for drawing.
    void draw(DrawList& list) const;

    int players_on_screen() const { return players_on_screen_; }

private:
    void release_fingers();
    void on_pointer(const PointerEvent& e, Scene& scene, const InterstitialService& ads, const ScreenMetrics& screen,
                    InputState& out);
    void on_key(const KeyEvent& e, WindowCommands& commands, InputState& out);
    bool alt_held() const;
    bool held(int pad, std::string_view key) const;

    std::span<const InputBinding> bindings_;
    std::array<FloatingJoystick, kMaxPlayers> sticks_;
    std::vector<std::int64_t> claimed_;              // fingers that went down on the card or a button
    std::vector<std::pair<int, std::string>> held_;  // (pad, key) held down
    std::vector<std::string> ui_keys_;               // this frame's
    int players_on_screen_ = 1;
};

}  // namespace ragbrawl
