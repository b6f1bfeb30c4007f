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
    const float v = std::isfinite(volume) ? std::clamp(std::round(volume * 10.0f) / 10.0f, 0.0f, 1.0f) : 1.0f;
    app.set_master_volume(v);
    if (!app.device_settings().set("volume", v)) app.log(app.device_settings().last_error());
}

void Pause_UI::on_start() {
    escape_Text->set_text(app_of(*this).active_build_index() == 0 ? "Esc / Back: quit the game"
                                                          : "Esc / Back: back to the fight");
    if (GameObject* p = panel.get()) p->set_active(false);
}

void Pause_UI::on_frame() {
    const bool paused = Slow_Mo_->run_Mode == 0;
    GameObject& p = *panel;
    if (p.active() != paused) p.set_active(paused);
    if (paused) refresh();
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
    if (Slow_Mo_->run_Mode == 0) Slow_Mo_->Pause_Toggle();
}

void Pause_UI::Sound_Tap() {
    PrefStore& prefs = app_of(*this).prefs();
    const std::int32_t saved = prefs.get_int(saved_key::sound_off.key);
    if (saved != 0 && saved != 1) return;
    const bool now_on = saved == 1;
    app_of(*this).set_listener_volume(now_on ? 1.0f : 0.0f);
    prefs.set_int(saved_key::sound_off.key, now_on ? 0 : 1);
    // The menu's own button may still be up in the first seconds of a run: keep its icon true.
    scene().for_each<Sound_UI>([&](Sound_UI& s) {
        if (Image* icon = s.iconImage.get()) icon->set_sprite(now_on ? s.soundOnSpite : s.soundOffSprite);
    });
    refresh();
}

void Pause_UI::Volume_Down_Tap() {
    set_saved_volume(app_of(*this), app_of(*this).master_volume() - 0.1f);
    refresh();
}

void Pause_UI::Volume_Up_Tap() {
    set_saved_volume(app_of(*this), app_of(*this).master_volume() + 0.1f);
    refresh();
}

void Volume_Step::Volume_Step_Tap() { set_saved_volume(app_of(*this), static_cast<float>(level) / 10.0f); }

}  // namespace ragbrawl
