/*
 * Asks the device each frame whether full screen is offered, and asks again at the tap, since the
 * button's state may be a frame old.
 */
#include "ui/fullscreen_ui.hpp"

#include "platform/app/app.hpp"

namespace ragbrawl {

void Fullscreen_UI::on_frame() {
    GameObject& b = *button;
    const bool offered = app_of(*this).device_features().fullscreen_offered();
    if (b.active() != offered) b.set_active(offered);
}

void Fullscreen_UI::Fullscreen_Tap() {
    DeviceFeatures& device = app_of(*this).device_features();
    if (device.fullscreen_offered()) device.enter_fullscreen();
}

}  // namespace ragbrawl
