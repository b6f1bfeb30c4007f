/*
 * Turns presses and the confirm key into Escape while the advertising card shows, so both close it
 * through the same flag.
 */
#include "platform/app/card_input.hpp"

#include "platform/services/ui.hpp"

namespace ragbrawl {

bool card_close_hit(Vec2 point, const ScreenMetrics& screen) {
    const ScreenRect c = card_layout(screen).close;
    // A button 40 wide grows by 14 on every side, so its target is 68 wide.
    const float grow = c.w * 0.35f;
    return rect_contains(ScreenRect{c.x - grow, c.y - grow, c.w + 2 * grow, c.h + 2 * grow}, point);
}

bool card_takes_press(const InterstitialService& ads, Vec2 point, const ScreenMetrics& screen, InputState& out) {
    if (!ads.showing()) return false;
    if (ads.can_close() && card_close_hit(point, screen)) out.escape_down = true;
    return true;
}

void card_takes_keys(const InterstitialService& ads, const std::vector<std::string>& ui_keys, InputState& out) {
    if (!ads.can_close()) return;
    for (const std::string& k : ui_keys)
        if (k == "confirm") out.escape_down = true;
}

}  // namespace ragbrawl
