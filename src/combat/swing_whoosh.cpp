/*
 * Samples the body's speed each unpaused frame and fires one clip when it passes `speed_On` with
 * two gates open: `armed_`, closed by a whoosh and reopened below `speed_Off`, and the time in
 * `since_`.
 */
#include "combat/swing_whoosh.hpp"

#include <algorithm>
#include <cmath>

#include "platform/app/app.hpp"

namespace ragbrawl {

bool Swing_Whoosh::validate(std::string& error) const {
    if (speed_Off >= 0 && speed_Off < speed_On && speed_On < speed_Full && gap >= 0) return true;
    error = "Swing_Whoosh needs 0 <= speed_Off < speed_On < speed_Full and gap >= 0";
    return false;
}

void Swing_Whoosh::on_frame() {
    const App& app = app_of(*this);
    if (app.paused()) return;
    since_ += app.real_frame_delta();
    const Vec2 v = rigi->velocity();
    const float speed = std::fabs(v.x) + std::fabs(v.y);
    if (speed < speed_Off) armed_ = true;
    if (!armed_ || !(speed > speed_On) || since_ < gap) return;
    armed_ = false;
    since_ = 0;
    // At the default settings a speed just above 24 gives k = 10/31, so the volume is about 0.6 *
    // 0.56 = 0.34.
    const float k = std::clamp((speed - speed_Off) / (speed_Full - speed_Off), 0.0f, 1.0f);
    AudioSource& source = *audio_Source;
    source.set_volume(volume_Full * (0.35f + 0.65f * k));
    source.play_one_shot(whoosh_Clip);
}

}  // namespace ragbrawl
