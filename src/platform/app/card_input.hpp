// Input while the full-screen advertising card shows, hit-tested by the card's layout (the one
// the painter draws by).
#pragma once

#include <string>
#include <vector>

#include "platform/device/card_layout.hpp"
#include "platform/services/ads.hpp"
#include "platform/services/input.hpp"

namespace ragbrawl {

// Whether a press at `point` lands on the close button; the target is a little larger than the
// drawn button, as thumbs are.
bool card_close_hit(Vec2 point, const ScreenMetrics& screen);
inline bool card_close_hit(Vec2 point, int width, int height) {
    return card_close_hit(point, ScreenMetrics::plain(width, height));
}

// Input while a card shows: every press belongs to the card, and one on its close button (once
// it is up) closes it as Back does, by Escape in `out`. Returns whether the card took the press.
bool card_takes_press(const InterstitialService& ads, Vec2 point, const ScreenMetrics& screen, InputState& out);
inline bool card_takes_press(const InterstitialService& ads, Vec2 point, int width, int height, InputState& out) {
    return card_takes_press(ads, point, ScreenMetrics::plain(width, height), out);
}
// The "confirm" key (Enter, controller A) closes a closable card the same way.
void card_takes_keys(const InterstitialService& ads, const std::vector<std::string>& ui_keys, InputState& out);

}  // namespace ragbrawl
