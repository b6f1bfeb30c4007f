#include "ui/first_run_hint.hpp"

#include "platform/app/app.hpp"

namespace ragbrawl {

void First_Run_Hint::on_start() {
    if (app_of(*this).device_settings().get(kSeenKey, 0) >= 1) {
        scene().destroy(object());
        return;
    }
    if (GameObject* k = keys.get(); k && !App::has_keyboard()) k->set_active(false);
}

void First_Run_Hint::on_frame() {
    // A run lost before the first steer keeps the hint for the next one, but not over the card.
    if (const Stats* s = Player_Conn_->Stats_.get(); s && s->dead()) {
        scene().destroy(object());
        return;
    }
    // A steering step leaves a non-zero deflection sum behind.
    if (Player_Conn_->joystick_v_Summ <= 0) return;
    if (!app_of(*this).device_settings().set(kSeenKey, 1)) log(app_of(*this).device_settings().last_error());
    scene().destroy(object());
}

}  // namespace ragbrawl
