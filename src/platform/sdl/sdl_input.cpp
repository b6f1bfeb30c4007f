/*
 * Translates SDL's event queue into RawInput: pump clears the old events, passes the queued ones
 * to handle, then reports the sticks. The class remembers which keys, buttons, triggers and
 * pointers are down, and uses that to drop repeats and unmatched releases. release_all works from
 * the same state to end whatever is held. A pad's position in pads_ is the number its events
 * carry, so removing one renumbers those after it.
 */
#include "platform/sdl/sdl_input.hpp"

#include <algorithm>
#include <cmath>

namespace ragbrawl {

namespace {

// Sint16 reaches -32768, which would come out just below -1 without the clamp.
float axis_value(Sint16 v) { return std::clamp(static_cast<float>(v) / 32767.0f, -1.0f, 1.0f); }

}  // namespace

// Scales the length and not each axis, so the direction is kept. With `dead` 0.15, a raw (0.575,
// 0) becomes (0.5, 0), because 0.425 / 0.85 is 0.5.
Vec2 apply_dead_zone(Vec2 raw, float dead) {
    if (!mathx::finite(raw)) return {};
    const float len = raw.length();
    // The second test matters when `dead` is negative: a zero length would otherwise reach the
    // division below.
    if (len <= dead || len <= 0) return {};
    // A raw (1, 1) is about 1.41 long; the cap brings the result back to length 1.
    const float scaled = std::min((len - dead) / (1.0f - dead), 1.0f);
    return raw * (scaled / len);
}

SdlInput::SdlInput() : events_(SDL_INIT_EVENTS), controllers_(SDL_INIT_GAMECONTROLLER) {
    if (!events_.ok()) throw SdlError("cannot start SDL events");
    if (!controllers_.ok())
        SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "game controllers unavailable: %s", SDL_GetError());
}

void SdlInput::pump(RawInput& out, const PointerSpace& space) {
    out.clear_events();
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e, out, space);
    // Runs after the queue is drained, so it sees the newest axis values and the pads that are
    // still connected.
    update_sticks(out);
}

void SdlInput::handle(const SDL_Event& e, RawInput& out, const PointerSpace& space) {
    using Kind = PointerEvent::Kind;
    switch (e.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            out.quit_requested = true;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                out.focus_lost = true;
                // Releases may not reach the program once focus is gone. A late one is ignored,
                // because the stored state already says up.
                release_all(out);
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                out.focus_gained = true;
            }
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            out.render_reset = true;
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            out.focus_lost = true;
            release_all(out);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            out.focus_gained = true;
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            on_key(e.key, e.type == SDL_KEYDOWN, out);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // Touches arrive as finger events; their mouse copies would double every tap.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            // Mouse events come in window points: at 2 pixels per point, x 100 becomes 200.
            const Vec2 pos{e.button.x * space.pixels_per_point_x, e.button.y * space.pixels_per_point_y};
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            if (down == mouse_down_) break;  // a repeated press or a release we never saw pressed
            mouse_down_ = down;
            mouse_pos_ = pos;
            out.pointer.push_back({down ? Kind::Down : Kind::Up, 0, pos});
            break;
        }
        case SDL_MOUSEMOTION:
            // Movement without the button held is dropped, so hovering produces no pointer events.
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouse_down_) break;
            mouse_pos_ = {e.motion.x * space.pixels_per_point_x, e.motion.y * space.pixels_per_point_y};
            out.pointer.push_back({Kind::Move, 0, mouse_pos_});
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;  // touches made up from the mouse
            // Finger coordinates are fractions of the window, hence the scaling by its full pixel
            // size.
            const Vec2 pos{e.tfinger.x * space.pixel_width, e.tfinger.y * space.pixel_height};
            const auto key = std::make_pair(e.tfinger.touchId, e.tfinger.fingerId);
            auto it = fingers_.find(key);
            if (e.type == SDL_FINGERDOWN) {
                if (it != fingers_.end()) {  // lost its lift: end the old touch first
                    out.pointer.push_back({Kind::Up, it->second.first, it->second.second});
                    fingers_.erase(it);
                }
                // The counter only goes up, so a new touch gets a new id even when SDL uses the
                // same finger id again.
                const std::int64_t id = next_finger_id_++;
                fingers_.emplace(key, std::make_pair(id, pos));
                out.pointer.push_back({Kind::Down, id, pos});
            } else if (it != fingers_.end()) {
                // Only fingers with a recorded press get here; motion or a lift after release_all
                // has emptied the map is ignored.
                const bool up = e.type == SDL_FINGERUP;
                out.pointer.push_back({up ? Kind::Up : Kind::Move, it->second.first, pos});
                if (up)
                    fingers_.erase(it);
                else
                    it->second.second = pos;
            }
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            // `which` is a device index in this event but an instance id in the removal event, so
            // the two handlers take different kinds of number.
            on_controller_added(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            on_controller_removed(e.cdevice.which, out);
            break;
        case SDL_CONTROLLERAXISMOTION: {
            const int i = pad_index(e.caxis.which);
            if (i < 0) break;
            const auto p = static_cast<std::size_t>(i);
            Pad& pad = pads_[p];
            const float v = axis_value(e.caxis.value);
            // Stick motion is only stored, raw; update_sticks applies the dead zone and writes it
            // out.
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
                pad.stick.x = v;
            else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
                pad.stick.y = v;
            else if (e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT)
                set_trigger(p, v > kTriggerHeld, out);
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const int i = pad_index(e.cbutton.which);
            if (i < 0 || e.cbutton.button >= SDL_CONTROLLER_BUTTON_MAX) break;
            set_button(static_cast<std::size_t>(i), static_cast<SDL_GameControllerButton>(e.cbutton.button),
                       e.type == SDL_CONTROLLERBUTTONDOWN, out);
            break;
        }
        default:
            break;
    }
}

void SdlInput::on_key(const SDL_KeyboardEvent& k, bool down, RawInput& out) {
    const SDL_Scancode s = k.keysym.scancode;
    // The scancode indexes a bitset below, so it has to be in range first.
    if (s < 0 || s >= SDL_NUM_SCANCODES) return;
    const auto i = static_cast<std::size_t>(s);
    // Repeats, and a release whose press we never saw (it went down before a focus loss).
    if (k.repeat || keys_[i] == down) return;
    // Recorded before the name is looked up, so a key without a name is still tracked though no
    // event is sent.
    keys_[i] = down;
    const char* name = SDL_GetScancodeName(s);
    if (name && *name) out.keys.push_back({name, kKeyboard, down});
}

void SdlInput::set_button(std::size_t pad, SDL_GameControllerButton b, bool down, RawInput& out) {
    Pad& p = pads_[pad];
    if (p.buttons[static_cast<std::size_t>(b)] == down) return;
    p.buttons[static_cast<std::size_t>(b)] = down;
    if (const char* name = SDL_GameControllerGetStringForButton(b))
        out.keys.push_back({name, static_cast<int>(pad), down});
}

// A moving trigger sends many axis values, but only crossing the threshold makes an event. At 0.5,
// raw 16384 (about 0.50002) counts as held and 16383 does not.
void SdlInput::set_trigger(std::size_t pad, bool held, RawInput& out) {
    Pad& p = pads_[pad];
    if (p.trigger_held == held) return;
    p.trigger_held = held;
    out.keys.push_back({"righttrigger", static_cast<int>(pad), held});
}

// Only reads the pad's state. Callers clear it or move the pad themselves, and must call this
// while the state still tells what is held.
void SdlInput::report_held(std::size_t pad, bool down, RawInput& out) const {
    const Pad& p = pads_[pad];
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
        if (p.buttons[static_cast<std::size_t>(b)])
            if (const char* name = SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(b)))
                out.keys.push_back({name, static_cast<int>(pad), down});
    if (p.trigger_held) out.keys.push_back({"righttrigger", static_cast<int>(pad), down});
}

void SdlInput::update_sticks(RawInput& out) const {
    // Runs over the output slots, not the pads: a slot without a pad is zeroed so a removed
    // controller's last tilt does not stay, and pads beyond the slots report no stick.
    for (std::size_t i = 0; i < out.pad_stick.size(); ++i) {
        if (i >= pads_.size()) {
            out.pad_stick[i] = {};
            continue;
        }
        const Vec2 s = apply_dead_zone(pads_[i].stick, kStickDeadZone);
        out.pad_stick[i] = {s.x, -s.y};  // SDL's stick y grows downwards
    }
}

// The events are made from the stored state, so each part is reported before it is cleared; the
// other way round nothing would be released.
void SdlInput::release_all(RawInput& out) {
    for (std::size_t i = 0; i < keys_.size(); ++i)
        if (keys_[i])
            if (const char* name = SDL_GetScancodeName(static_cast<SDL_Scancode>(i)); name && *name)
                out.keys.push_back({name, kKeyboard, false});
    keys_.reset();
    for (std::size_t i = 0; i < pads_.size(); ++i) {
        report_held(i, false, out);
        pads_[i].buttons.reset();
        pads_[i].trigger_held = false;
        // SDL reports axes when they change, so a stick held still reads zero until it next moves.
        pads_[i].stick = {};
    }
    if (mouse_down_) out.pointer.push_back({PointerEvent::Kind::Up, 0, mouse_pos_});
    mouse_down_ = false;
    for (const auto& [key, finger] : fingers_)
        out.pointer.push_back({PointerEvent::Kind::Up, finger.first, finger.second});
    fingers_.clear();
}

void SdlInput::on_controller_added(int device_index) {
    if (!controllers_.ok()) return;
    // Device indices shift as controllers come and go; the instance id stays with the device, so
    // it is what pads are matched by.
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device_index);
    if (id < 0 || pad_index(id) >= 0) return;  // already open (SDL reports some devices twice)
    sdl::ControllerPtr c(SDL_GameControllerOpen(device_index));
    if (!c) {
        SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "cannot open game controller %d: %s", device_index, SDL_GetError());
        return;
    }
    Pad pad;
    pad.id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c.get()));
    pad.controller = std::move(c);
    SDL_LogInfo(SDL_LOG_CATEGORY_APPLICATION, "game controller %d connected: %s", static_cast<int>(pads_.size()) + 1,
                SDL_GameControllerName(pad.controller.get()) ? SDL_GameControllerName(pad.controller.get()) : "?");
    // Appending leaves the numbers of the pads already connected unchanged.
    pads_.push_back(std::move(pad));
}

void SdlInput::on_controller_removed(SDL_JoystickID id, RawInput& out) {
    const int i = pad_index(id);
    if (i < 0) return;
    // The controllers after it move up a number, and with it a player: what they hold is let go
    // under the old numbers and pressed again under the new ones.
    for (std::size_t p = static_cast<std::size_t>(i); p < pads_.size(); ++p) report_held(p, false, out);
    // Has to sit between the two loops. If pad 0 of three is removed, 0, 1 and 2 are released
    // first, then the former 1 and 2 are pressed again as 0 and 1; the removed pad's buttons stay
    // released.
    pads_.erase(pads_.begin() + i);
    for (std::size_t p = static_cast<std::size_t>(i); p < pads_.size(); ++p) report_held(p, true, out);
}

int SdlInput::pad_index(SDL_JoystickID id) const {
    for (std::size_t i = 0; i < pads_.size(); ++i)
        if (pads_[i].id == id) return static_cast<int>(i);
    return -1;
}

}  // namespace ragbrawl
