/*
 * Follows the app's pause reason each frame to show or hide the panel, and rereads sound and
 * volume while it is up. The taps change app state or settings, not copies kept here, so the
 * overlay shows changes made elsewhere too.
 */
#include "ui/pause_ui.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/app/app.hpp"
#include "platform/services/prefs.hpp"
#include "run/saved_keys.hpp"
#include "ui/sound_ui.hpp"

namespace ragbrawl {

void set_saved_volume(App& app, float volume) {
    // Rounding to tenths stops repeated 0.1 steps from drifting, and the clamp holds them at the
    // ends: 0.74 becomes 0.7, 1.1 becomes 1. A volume that is not finite becomes full.
    const float v = std::isfinite(volume) ? std::clamp(std::round(volume * 10.0f) / 10.0f, 0.0f, 1.0f) : 1.0f;
    app.set_master_volume(v);
    // The new volume is already in force here, so a failed save is only logged.
    if (!app.device_settings().set("volume", v)) app.log(app.device_settings().last_error());
}

void Pause_UI::on_start() {
    escape_Text->set_text(app_of(*this).active_build_index() == 0 ? "Esc / Back: quit the game"
                                                                  : "Esc / Back: back to the fight");
    if (GameObject* p = panel.get()) p->set_active(false);
}

void Pause_UI::on_frame() {
    // The overlay is for the pauses the player ends; the card has a screen of its own.
    const PauseReason why = app_of(*this).pause_reason();
    const bool paused = why == PauseReason::Player || why == PauseReason::Focus;
    GameObject& p = *panel;
    if (p.active() != paused) p.set_active(paused);
    // Volume_Step does not refresh the overlay itself; its change shows through this call.
    if (paused) refresh();
    // What Escape does is for players with keys; a phone's way back is its own.
    if (Text* t = escape_Text.get()) {
        const bool on = app_of(*this).key_hints();
        if (t->object().active_self() != on) t->object().set_active(on);
    }
}

void Pause_UI::refresh() {
    const bool muted = app_of(*this).prefs().get_int(saved_key::sound_off.key) == 1;
    sound_Text->set_text(muted ? "Sound off" : "Sound on");
    if (Image* icon = sound_Icon.get()) icon->set_sprite(muted ? "icon_sound_off" : "icon_sound_on");
    const float v = app_of(*this).master_volume();
    volume_Text->set_text("Volume " + std::to_string(static_cast<int>(std::lround(v * 100))) + " %");
    if (UIRect* fill = volume_Fill.get()) fill->size.x = volume_width * v;
}

void Pause_UI::Resume_Tap() {
    App& a = app_of(*this);
    if (a.paused()) a.request_resume();
}

void Pause_UI::Sound_Tap() {
    // The labels are redrawn at once only when the toggle reports success.
    if (Sound_UI::toggle(*this)) refresh();
}

void Pause_UI::Volume_Down_Tap() {
    set_saved_volume(app_of(*this), app_of(*this).master_volume() - 0.1f);
    refresh();
}

void Pause_UI::Volume_Up_Tap() {
    set_saved_volume(app_of(*this), app_of(*this).master_volume() + 0.1f);
    refresh();
}

// Level 7 gives 0.7; levels outside 0 to 10 are clamped by set_saved_volume.
void Volume_Step::Volume_Step_Tap() { set_saved_volume(app_of(*this), static_cast<float>(level) / 10.0f); }

}  // namespace ragbrawl
