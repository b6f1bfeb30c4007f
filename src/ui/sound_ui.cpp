/*
 * Restores the saved mute choice when the button is created and flips it on a tap, changing icons,
 * listener volume and saved value together. The flip is static and works from the tapped
 * component's scene, so a button of another class can use it too.
 */
#include "ui/sound_ui.hpp"

#include "platform/app/app.hpp"
#include "platform/services/prefs.hpp"
#include "run/saved_keys.hpp"

namespace ragbrawl {

// A saved value other than 0 or 1 leaves the sound as it is, here and on taps.
void Sound_UI::on_create() {
    const std::int32_t saved = app_of(*this).prefs().get_int(saved_key::sound_off.key);
    if (saved == 0)
        Sound_On();
    else if (saved == 1)
        Sound_Off();
}

void Sound_UI::SoundUIButtonTap() { toggle(*this); }

std::optional<bool> Sound_UI::toggle(Component& tapped) {
    App& app = app_of(tapped);
    const std::int32_t saved = app.prefs().get_int(saved_key::sound_off.key);
    if (saved != 0 && saved != 1) return std::nullopt;
    // The new state, not the old one: saved 1 means muted, so the tap turns the sound on.
    const bool on = saved == 1;
    tapped.scene().for_each<Sound_UI>([&](Sound_UI& s) {
        // The tapped button passes without an icon check, while other buttons that have no icon
        // are skipped. The cast lets a component of another class be compared by address.
        if (static_cast<Component*>(&s) == &tapped || s.iconImage.get())
            s.iconImage->set_sprite(on ? s.soundOnSpite : s.soundOffSprite);
    });
    app.set_listener_volume(on ? 1.0f : 0.0f);
    // The saved value is inverted: sound on stores 0, sound off stores 1.
    app.prefs().set_int(saved_key::sound_off.key, on ? 0 : 1);
    return on;
}

void Sound_UI::Button_Remove() { scene().destroy(object()); }

void Sound_UI::Sound_On() {
    iconImage->set_sprite(soundOnSpite);
    app_of(*this).set_listener_volume(1);
}

void Sound_UI::Sound_Off() {
    iconImage->set_sprite(soundOffSprite);
    app_of(*this).set_listener_volume(0);
}

}  // namespace ragbrawl
