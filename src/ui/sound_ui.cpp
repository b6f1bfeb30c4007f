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

void Sound_UI::SoundUIButtonTap() {
    const std::int32_t saved = app_of(*this).prefs().get_int(saved_key::sound_off.key);
    if (saved == 1) {
        Sound_On();
        app_of(*this).prefs().set_int(saved_key::sound_off.key, 0);
    } else if (saved == 0) {
        Sound_Off();
        app_of(*this).prefs().set_int(saved_key::sound_off.key, 1);
    }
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
