/*
 * Turns a frame's raw pointer and key events into the input state the game reads, and returns the
 * commands meant for the window. Pointer events are offered to the card, then to the buttons, then
 * to the sticks. A key press acts once, while steering and firing are worked out anew each frame
 * from the keys still held. Claimed fingers, held keys and the number of screen strips last
 * between frames, so a new scene has to be announced or its strips stay cut for the last one.
 */
#include "platform/app/input_mapper.hpp"

#include <algorithm>
#include <iterator>

#include "platform/app/card_input.hpp"
#include "platform/services/ads.hpp"
#include "platform/services/ui.hpp"

namespace ragbrawl {

namespace {

JoystickSettings touch_stick() { return JoystickSettings{Joystick::kTouchRadius, true, false, 0.5f}; }

// Digital keys and analog sticks share a player's steering, never longer than 1.
Vec2 combine(Vec2 keys, Vec2 stick) {
    // Up and right keys add to (1, 1) and come out as about (0.71, 0.71); a sum of length 0.5
    // stays as it is, and zero is never divided.
    Vec2 v = keys + stick;
    const float len = v.length();
    return len > 1 ? v / len : v;
}

// The player a binding's steering and "Fire1" serve for a key of `pad`.
int player_of(const InputBinding& b, int pad) { return pad == kKeyboard ? b.player : pad; }

}  // namespace

InputMapper::InputMapper(std::span<const InputBinding> bindings)
    : bindings_(bindings), sticks_{FloatingJoystick(touch_stick()), FloatingJoystick(touch_stick())} {}

// Fingers are dropped because their claims belong to the old scene's buttons; held keys stay, so a
// key held through a load goes on steering.
void InputMapper::scene_changed(Scene& scene) {
    release_fingers();
    int players = 1;
    std::vector<Joystick*> found;
    for (GameObject* root : scene.roots()) root->get_in_children(found, true);
    // Player indices start at 0, so a joystick for player 1 means two strips. The cap keeps the
    // strip number a valid index into the sticks.
    for (const Joystick* j : found) players = std::max(players, std::min<int>(j->player + 1, kMaxPlayers));
    players_on_screen_ = players;
}

void InputMapper::release_fingers() {
    for (FloatingJoystick& j : sticks_) j.release();
    claimed_.clear();
}

// Held keys must go too when their release may never arrive: a key left in the list would steer
// on, and its next press would be ignored as a repeat.
void InputMapper::release() {
    release_fingers();
    held_.clear();
}

// Pad and name together identify a key, so "a" on two controllers is held and released separately.
bool InputMapper::held(int pad, std::string_view key) const {
    return std::any_of(held_.begin(), held_.end(), [&](const auto& h) { return h.first == pad && h.second == key; });
}

bool InputMapper::alt_held() const {
    return std::any_of(std::begin(kAltKeys), std::end(kAltKeys),
                       [this](std::string_view k) { return held(kKeyboard, k); });
}

void InputMapper::on_pointer(const PointerEvent& e, Scene& scene, const InterstitialService& ads,
                             const ScreenMetrics& screen, InputState& out) {
    if (e.kind == PointerEvent::Kind::Down) {
        if (card_takes_press(ads, e.pos, screen, out)) {
            // Claimed even when the card cannot close yet, so the rest of this finger's movement
            // never reaches a stick.
            claimed_.push_back(e.id);
            return;
        }
        if (Button* b = button_at(scene, e.pos, screen)) {
            // A button is tapped when the finger goes down, and is passed on by its object path.
            out.taps.push_back(b->object().path());
            claimed_.push_back(e.id);
            return;
        }
    }
    // Read before the claim is erased, so the closing Up is swallowed as well; erasing it lets a
    // later touch with the same id start unclaimed.
    const bool claimed = std::find(claimed_.begin(), claimed_.end(), e.id) != claimed_.end();
    if (e.kind == PointerEvent::Kind::Up && claimed) std::erase(claimed_, e.id);
    if (claimed) return;
    if (e.kind == PointerEvent::Kind::Down) {
        // Each player steers from their own strip of the screen, player 1 leftmost.
        const float strip = static_cast<float>(screen.width) / static_cast<float>(players_on_screen_);
        // On a screen 1000 wide with two players, x = 500 is still player 1's and 501 is player
        // 2's. A press past the right edge stays in the last strip.
        int side = 0;
        while (side + 1 < players_on_screen_ && e.pos.x > strip * static_cast<float>(side + 1)) ++side;
        sticks_[static_cast<std::size_t>(side)].feed(e);
    } else {
        // Moves and releases go to every stick, since the finger may have left the strip where it
        // went down.
        for (FloatingJoystick& j : sticks_) j.feed(e);
    }
}

void InputMapper::on_key(const KeyEvent& e, WindowCommands& commands, InputState& out) {
    if (!e.down) {
        std::erase_if(held_, [&](const auto& h) { return h.first == e.pad && h.second == e.key; });
        return;
    }
    if (held(e.pad, e.key)) return;  // still down: not a new press
    held_.emplace_back(e.pad, e.key);
    // Alt counts only if it went down before this key: Alt then Return toggles full screen, Return
    // then Alt has already confirmed.
    const bool alt = alt_held();
    for (const InputBinding& b : bindings_) {
        if (!binds(b, e.key, e.pad)) continue;
        if ((b.alt == InputBinding::Alt::Held && !alt) || (b.alt == InputBinding::Alt::NotHeld && alt)) continue;
        switch (b.action) {
            case InputAction::Fire2:
                out.fire2_down = true;
                break;
            case InputAction::Space:
                out.space_down = true;
                break;
            case InputAction::Escape:
                out.escape_down = true;
                break;
            case InputAction::UiKey:
                // Only collected here; whether it reaches the card or a button is decided once all
                // events are read.
                ui_keys_.emplace_back(b.ui_key);
                break;
            case InputAction::Fullscreen:
                commands.fullscreen_toggle = true;
                break;
            case InputAction::Profile:
                commands.profile_toggle = true;
                break;
            default:
                break;  // held actions are read from what is held
        }
    }
}

WindowCommands InputMapper::map(const RawInput& raw, Scene& scene, const InterstitialService& ads,
                                const ScreenMetrics& screen, InputState& out) {
    // Clears last frame's presses and taps, so each lasts a single frame.
    out = {};
    WindowCommands commands;
    ui_keys_.clear();
    for (const PointerEvent& e : raw.pointer) on_pointer(e, scene, ads, screen, out);
    for (const KeyEvent& e : raw.keys) on_key(e, commands, out);
    // Under a card the interface keys go to the card alone, so no button beneath it is tapped.
    if (ads.showing()) {
        card_takes_keys(ads, ui_keys_, out);
    } else {
        for (const std::string& key : ui_keys_)
            if (Button* b = button_for_key(scene, key)) out.taps.push_back(b->object().path());
    }

    std::array<Vec2, kMaxPlayers> keys{};
    std::array<bool, kMaxPlayers> fire{};
    for (const auto& [pad, key] : held_) {
        for (const InputBinding& b : bindings_) {
            if (!binds(b, key, pad)) continue;
            const int p = player_of(b, pad);
            // Keeps a controller numbered past the last player out of the arrays; its presses,
            // such as "back", were already handled.
            if (p < 0 || p >= kMaxPlayers) continue;
            const auto i = static_cast<std::size_t>(p);
            switch (b.action) {
                case InputAction::SteerUp:
                    keys[i].y += 1;
                    break;
                case InputAction::SteerDown:
                    keys[i].y -= 1;
                    break;
                case InputAction::SteerLeft:
                    keys[i].x -= 1;
                    break;
                case InputAction::SteerRight:
                    keys[i].x += 1;
                    break;
                case InputAction::Fire1:
                    fire[i] = true;
                    break;
                default:
                    break;
            }
        }
    }
    // W and the same player's "dpup" held together add to 2 and count as 1; opposite keys cancel
    // to 0.
    for (Vec2& k : keys) k = {std::clamp(k.x, -1.0f, 1.0f), std::clamp(k.y, -1.0f, 1.0f)};
    // With the screen for one player, player 2's keys steer player 1 too.
    const Vec2 p1_keys = players_on_screen_ > 1 ? keys[0] : combine(keys[0], keys[1]);
    for (std::size_t i = 0; i < static_cast<std::size_t>(kMaxPlayers); ++i) {
        const Vec2 device = combine(i == 0 ? p1_keys : keys[i], i < raw.pad_stick.size() ? raw.pad_stick[i] : Vec2{});
        // A finger on the stick overrides keys and controller, and holds "Fire1" even while its
        // value is zero.
        if (sticks_[i].active()) {
            out.joystick[i] = sticks_[i].value();
            out.fire1_held[i] = true;
        } else {
            out.joystick[i] = device;
            // Steering fires by itself, and a "Fire1" key fires while standing still.
            out.fire1_held[i] = fire[i] || device.x != 0 || device.y != 0;
        }
    }
    return commands;
}

void InputMapper::draw(DrawList& list) const {
    list.joystick = sticks_[0].draw();
    // The list has room for one joystick, so the first visible one is drawn, player 1's before the
    // others.
    for (std::size_t i = 1; i < sticks_.size() && !list.joystick.visible; ++i) list.joystick = sticks_[i].draw();
}

}  // namespace ragbrawl
