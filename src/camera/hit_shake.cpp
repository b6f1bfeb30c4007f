/*
 * Watches the slow-motion target for sudden drops and turns each into a decaying, render-only
 * camera offset timed in real seconds.
 */
#include "camera/hit_shake.hpp"

#include <algorithm>
#include <cmath>

#include "platform/app/app.hpp"

namespace ragbrawl {

void Hit_Shake::on_start() { last_y_ = Slow_Mo_->y; }

void Hit_Shake::on_frame() {
    const float y = Slow_Mo_->y;
    // The target only ever eases up toward 1; a drop is a new heavy impact.
    if (y < last_y_ - 0.01f) {
        // A target of -1 gives 2 / 3; shallow drops still shake at 0.35.
        strength_ = std::clamp((1.0f - y) / 3.0f, 0.35f, 1.0f);
        left_ = duration;
    }
    last_y_ = y;
    Camera& c = *cam;
    if (app_of(*this).paused() || left_ <= 0 || !(duration > 0)) {
        // A pause freezes the offset in mid-shake; only an expired shake clears it.
        if (left_ <= 0) c.shake_offset = {};
        return;
    }
    const float real = app_of(*this).real_frame_delta();
    left_ = std::max(0.0f, left_ - real);
    clock_ += real;
    const float k = left_ / duration;
    const float a = amplitude * strength_ * k * k;
    c.shake_offset = {a * mathx::sin(clock_ * 71.0f), a * mathx::cos(clock_ * 53.0f)};
}

}  // namespace ragbrawl
