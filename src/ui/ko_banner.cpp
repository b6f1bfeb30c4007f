#include "ui/ko_banner.hpp"

#include <algorithm>
#include <string>

#include "platform/app/app.hpp"

namespace ragbrawl {

void KO_Banner::on_frame() {
    const std::int32_t score = Manager_->score;
    if (!seen_) {
        seen_ = true;
        last_score_ = score;
    }
    if (score > last_score_) {
        // A second kill while the banner is still up counts on.
        kills_ = showing() ? kills_ + 1 : 1;
        text->set_text(kills_ > 1 ? "K.O. x" + std::to_string(kills_) : std::string("K.O.!"));
        sub_Text->set_text("+" + std::to_string(score - last_score_));
        age_ = 0;
    }
    last_score_ = score;
    // Real time, so the slow motion of the killing blow does not stretch it; still while paused.
    if (!app_of(*this).paused()) age_ = std::min(age_ + app_of(*this).real_frame_delta(), kShowSeconds);
    const float pop = std::clamp(age_ / 0.15f, 0.0f, 1.0f);
    const float fade = std::clamp((kShowSeconds - age_) / 0.4f, 0.0f, 1.0f);
    const auto alpha = static_cast<std::uint8_t>(255.0f * fade);
    text->font_size = font_size * (1.5f - 0.5f * pop);
    text->color.a = alpha;
    sub_Text->color.a = alpha;
}

}  // namespace ragbrawl
