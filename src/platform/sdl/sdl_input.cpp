#include "platform/sdl/sdl_input.hpp"

#include <algorithm>
#include <cmath>

namespace ragbrawl {

namespace {

float axis_value(Sint16 v) { return std::clamp(static_cast<float>(v) / 32767.0f, -1.0f, 1.0f); }

float clamp_axis(float v) { return std::clamp(v, -1.0f, 1.0f); }

}  // namespace

Vec2 apply_dead_zone(Vec2 raw, float dead) {
    if (!mathx::finite(raw)) return {};
    const float len = raw.length();
    if (len <= dead || len <= 0) return {};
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
    update_held(out);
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
            const Vec2 pos{e.button.x * space.pixels_per_point_x, e.button.y * space.pixels_per_point_y};
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            if (down == mouse_down_) break;  // a repeated press or a release we never saw pressed
            mouse_down_ = down;
            mouse_pos_ = pos;
            out.pointer.push_back({down ? Kind::Down : Kind::Up, 0, pos});
            break;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouse_down_) break;
            mouse_pos_ = {e.motion.x * space.pixels_per_point_x, e.motion.y * space.pixels_per_point_y};
            out.pointer.push_back({Kind::Move, 0, mouse_pos_});
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;  // touches made up from the mouse
            const Vec2 pos{e.tfinger.x * space.pixel_width, e.tfinger.y * space.pixel_height};
            const auto key = std::make_pair(e.tfinger.touchId, e.tfinger.fingerId);
            auto it = fingers_.find(key);
            if (e.type == SDL_FINGERDOWN) {
                if (it != fingers_.end()) {  // lost its lift: end the old touch first
                    out.pointer.push_back({Kind::Up, it->second.first, it->second.second});
                    fingers_.erase(it);
                }
                const std::int64_t id = next_finger_id_++;
                fingers_.emplace(key, std::make_pair(id, pos));
                out.pointer.push_back({Kind::Down, id, pos});
            } else if (it != fingers_.end()) {
                const bool up = e.type == SDL_FINGERUP;
                out.pointer.push_back({up ? Kind::Up : Kind::Move, it->second.first, pos});
                if (up) fingers_.erase(it);
                else it->second.second = pos;
            }
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            on_controller_added(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            on_controller_removed(e.cdevice.which);
            break;
        case SDL_CONTROLLERAXISMOTION: {
            const int i = pad_index(e.caxis.which);
            if (i < 0) break;
            Pad& pad = pads_[static_cast<std::size_t>(i)];
            const float v = axis_value(e.caxis.value);
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) pad.stick.x = v;
            else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) pad.stick.y = v;
            else if (e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) pad.right_trigger = v;
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const int i = pad_index(e.cbutton.which);
            if (i < 0 || e.cbutton.button >= SDL_CONTROLLER_BUTTON_MAX) break;
            const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            Pad& pad = pads_[static_cast<std::size_t>(i)];
            const bool was_down = pad.buttons[e.cbutton.button];
            pad.buttons[e.cbutton.button] = down;
            if (!down || was_down) break;
            if (e.cbutton.button == SDL_CONTROLLER_BUTTON_BACK) out.escape_down = true;
            if (i == 0) {
                if (e.cbutton.button == SDL_CONTROLLER_BUTTON_A) out.ui_keys.emplace_back("confirm");
                if (e.cbutton.button == SDL_CONTROLLER_BUTTON_Y) out.ui_keys.emplace_back("sound");
                if (e.cbutton.button == SDL_CONTROLLER_BUTTON_LEFTSHOULDER) out.ui_keys.emplace_back("volume_down");
                if (e.cbutton.button == SDL_CONTROLLER_BUTTON_RIGHTSHOULDER) out.ui_keys.emplace_back("volume_up");
            }
            if (i == 0 && (e.cbutton.button == SDL_CONTROLLER_BUTTON_B ||
                           e.cbutton.button == SDL_CONTROLLER_BUTTON_START))
                out.fire2_down = true;
            break;
        }
        default:
            break;
    }
}

void SdlInput::on_key(const SDL_KeyboardEvent& k, bool down, RawInput& out) {
    const SDL_Scancode s = k.keysym.scancode;
    if (s < 0 || s >= SDL_NUM_SCANCODES) return;
    keys_[static_cast<std::size_t>(s)] = down;
    if (!down || k.repeat) return;
    switch (s) {
        case SDL_SCANCODE_SPACE: out.space_down = true; break;
        case SDL_SCANCODE_ESCAPE:
        case SDL_SCANCODE_AC_BACK: out.escape_down = true; break;
        case SDL_SCANCODE_F11: out.fullscreen_toggle = true; break;
        case SDL_SCANCODE_RETURN:
            if (k.keysym.mod & KMOD_ALT) out.fullscreen_toggle = true;
            else out.ui_keys.emplace_back("confirm");
            break;
        case SDL_SCANCODE_M: out.ui_keys.emplace_back("sound"); break;
        case SDL_SCANCODE_MINUS:
        case SDL_SCANCODE_KP_MINUS: out.ui_keys.emplace_back("volume_down"); break;
        case SDL_SCANCODE_EQUALS:
        case SDL_SCANCODE_KP_PLUS: out.ui_keys.emplace_back("volume_up"); break;
        case SDL_SCANCODE_F3: out.profile_toggle = true; break;
        case SDL_SCANCODE_K:
        case SDL_SCANCODE_LCTRL: out.fire2_down = true; break;
        default: break;
    }
}

void SdlInput::update_held(RawInput& out) const {
    auto axis = [this](SDL_Scancode neg, SDL_Scancode pos) {
        return static_cast<float>(key(pos)) - static_cast<float>(key(neg));
    };
    Vec2 p1{axis(SDL_SCANCODE_A, SDL_SCANCODE_D), axis(SDL_SCANCODE_S, SDL_SCANCODE_W)};
    Vec2 p2{axis(SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT), axis(SDL_SCANCODE_DOWN, SDL_SCANCODE_UP)};
    bool fire1 = key(SDL_SCANCODE_LSHIFT) || key(SDL_SCANCODE_J);
    bool fire1_p2 = key(SDL_SCANCODE_RSHIFT) || key(SDL_SCANCODE_RCTRL) || key(SDL_SCANCODE_KP_ENTER);
    Vec2 stick[2];
    for (std::size_t i = 0; i < pads_.size() && i < 2; ++i) {
        const Pad& pad = pads_[i];
        const Vec2 s = apply_dead_zone(pad.stick, kStickDeadZone);
        stick[i] = {s.x, -s.y};  // SDL's stick y grows downwards
        const Vec2 dpad{static_cast<float>(pad.buttons[SDL_CONTROLLER_BUTTON_DPAD_RIGHT]) -
                            static_cast<float>(pad.buttons[SDL_CONTROLLER_BUTTON_DPAD_LEFT]),
                        static_cast<float>(pad.buttons[SDL_CONTROLLER_BUTTON_DPAD_UP]) -
                            static_cast<float>(pad.buttons[SDL_CONTROLLER_BUTTON_DPAD_DOWN])};
        const bool held = pad.buttons[SDL_CONTROLLER_BUTTON_A] || pad.right_trigger > kTriggerHeld;
        if (i == 0) {
            p1 += dpad;
            fire1 = fire1 || held;
        } else {
            p2 += dpad;
            fire1_p2 = fire1_p2 || held;
        }
    }
    out.keys_axis = {clamp_axis(p1.x), clamp_axis(p1.y)};
    out.keys_axis_p2 = {clamp_axis(p2.x), clamp_axis(p2.y)};
    out.stick_axis = stick[0];
    out.stick_axis_p2 = stick[1];
    out.fire1_key_held = fire1;
    out.fire1_key_held_p2 = fire1_p2;
}

void SdlInput::release_all(RawInput& out) {
    keys_.reset();
    for (auto& pad : pads_) {
        pad.buttons.reset();
        pad.stick = {};
        pad.right_trigger = 0;
    }
    if (mouse_down_) out.pointer.push_back({PointerEvent::Kind::Up, 0, mouse_pos_});
    mouse_down_ = false;
    for (const auto& [key, finger] : fingers_) out.pointer.push_back({PointerEvent::Kind::Up, finger.first, finger.second});
    fingers_.clear();
}

void SdlInput::on_controller_added(int device_index) {
    if (!controllers_.ok()) return;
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
    pads_.push_back(std::move(pad));
}

void SdlInput::on_controller_removed(SDL_JoystickID id) {
    const int i = pad_index(id);
    if (i >= 0) pads_.erase(pads_.begin() + i);
}

int SdlInput::pad_index(SDL_JoystickID id) const {
    for (std::size_t i = 0; i < pads_.size(); ++i)
        if (pads_[i].id == id) return static_cast<int>(i);
    return -1;
}

}  // namespace ragbrawl
