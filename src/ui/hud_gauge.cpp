/*
 * Turns the chosen measure into a fraction of its capacity each frame, then sets the bar's width,
 * colour and warning from it.
 */
#include "ui/hud_gauge.hpp"

#include <algorithm>
#include <cmath>

#include "platform/app/app.hpp"

namespace ragbrawl {

namespace {
constexpr Color32 kWarn{255, 70, 40, 255};
}

void HUD_Gauge::on_start() {
    // The scene's own colour is kept as the pulse's starting point and restored when the value
    // recovers.
    if (Image* img = bar_Image.get()) base_ = img->color;
}

void HUD_Gauge::on_frame() {
    const Stats& s = *Stats_;
    const float value = measure == Hp ? s.hp : s.stamina;
    const float capacity = measure == Hp ? s.hpFull : s.stamina_Full;
    // No capacity or a value that is not finite reads as empty, which avoids a division by zero.
    fraction_ = capacity > 0 && std::isfinite(value) ? std::clamp(value / capacity, 0.0f, 1.0f) : 0.0f;
    // A dead fighter gets no warning, even on the stamina gauge.
    low_ = fraction_ < low_fraction && s.hp > 0;
    if (UIRect* r = bar.get()) r->size.x = full_width * fraction_;
    clock_ += app_of(*this).real_frame_delta();
    if (Image* img = bar_Image.get()) {
        if (low_) {
            // Swings between 0 (own colour) and 1 (kWarn).
            const float k = 0.5f + 0.5f * mathx::sin(clock_ * 12.0f);  // about two pulses a second
            auto mix = [k](std::uint8_t a, std::uint8_t b) {
                return static_cast<std::uint8_t>(
                    std::lround(static_cast<float>(a) + (static_cast<float>(b) - static_cast<float>(a)) * k));
            };
            img->color = {mix(base_.r, kWarn.r), mix(base_.g, kWarn.g), mix(base_.b, kWarn.b), mix(base_.a, kWarn.a)};
        } else {
            img->color = base_;
        }
    }
    if (GameObject* w = warning.get(); w && w->active() != low_) w->set_active(low_);
}

}  // namespace ragbrawl
