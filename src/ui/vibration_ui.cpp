/*
 * Shows the vibration switch while the device can vibrate, and keeps its label in step with the
 * stored setting. A tap stores the opposite setting, then refreshes the label.
 */
#include "ui/vibration_ui.hpp"

#include <array>
#include <cstdint>

#include "combat/hit_haptics.hpp"
#include "platform/app/app.hpp"

namespace ragbrawl {

void Vibration_UI::on_frame() {
    GameObject& b = *button;
    const bool offered = app_of(*this).device_features().can_vibrate();
    if (b.active() != offered) b.set_active(offered);
    // Refreshed each frame, so a change made elsewhere shows as well.
    if (offered) refresh();
}

void Vibration_UI::refresh() { label->set_text(vibration_on(app_of(*this)) ? "Vibration on" : "Vibration off"); }

void Vibration_UI::Vibration_Tap() {
    App& a = app_of(*this);
    // When the change is not accepted, the label stays and no pulse is sent.
    if (!set_vibration_on(a, !vibration_on(a))) return;
    refresh();
    // Felt at once, so the player knows what was switched on.
    if (vibration_on(a)) {
        const std::array<std::int32_t, 1> pulse{40};
        a.device_features().vibrate(pulse);
    }
}

}  // namespace ragbrawl
