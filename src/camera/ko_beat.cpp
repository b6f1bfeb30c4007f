/*
 * Polls for new deaths each frame, ages a single beat timer in real time and maps that age to the
 * camera's drawn zoom.
 */
#include "camera/ko_beat.hpp"

#include <algorithm>

#include "platform/app/app.hpp"

namespace ragbrawl {

bool KO_Beat::validate(std::string& error) const {
    if (zoom > 0 && zoom <= 1 && seconds > 0 && in_Seconds >= 0 && in_Seconds < seconds) return true;
    error = "KO_Beat needs 0 < zoom <= 1 and 0 <= in_Seconds < seconds";
    return false;
}

void KO_Beat::on_frame() {
    // A further death during a beat restarts it from 0 instead of queueing a second one.
    deaths_.update(scene(), [this](const Stats&) { age_ = 0; });
    Camera& c = *cam;
    if (age_ < 0) return;
    const App& app = app_of(*this);
    const PauseReason why = app.pause_reason();
    if (why != PauseReason::Player && why != PauseReason::Focus) age_ += app.real_frame_delta();
    if (age_ >= seconds) {
        age_ = -1;
        c.view_zoom = 1;
        return;
    }
    // Closes in fast, holds a breath, then eases out (smoothstep) over the rest.
    float depth = 1;
    // With in_Seconds at 0 this branch is never taken, so nothing divides by zero.
    if (age_ < in_Seconds) {
        depth = age_ / in_Seconds;
    } else {
        const float u = std::clamp((age_ - in_Seconds) / (seconds - in_Seconds), 0.0f, 1.0f);
        depth = 1 - u * u * (3 - 2 * u);
    }
    // With zoom 0.8, half way through easing out the depth is 0.5 and the view zoom 0.9.
    c.view_zoom = 1 - (1 - zoom) * depth;
}

void KO_Beat::on_destroy() {
    if (Camera* c = cam.get()) c->view_zoom = 1;
}

}  // namespace ragbrawl
