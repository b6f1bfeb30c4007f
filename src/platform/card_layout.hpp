// Where the full-screen advertising card's parts sit on a w x h screen. The painter draws by it
// and the input mapper hit-tests the close button by it, so the two can never disagree.
#pragma once

#include <string>
#include <vector>

#include "platform/ads.hpp"
#include "platform/draw_list.hpp"
#include "platform/input.hpp"
#include "platform/ui.hpp"

struct CardLayout {
    ScreenRect panel;  // the card itself
    ScreenRect art;    // the promotion's picture, left half of the panel
    ScreenRect text;   // title, body and hint, right half
    ScreenRect close;  // the close button in the panel's top-right corner
};

CardLayout card_layout(int width, int height);
// Whether a press at `point` lands on the close button; the target is a little larger than the
// drawn button, as thumbs are.
bool card_close_hit(Vec2 point, int width, int height);

// Input while a card shows: every press belongs to the card, and one on its close button (once
// it is up) closes it as Back does, by Escape in `out`. Returns whether the card took the press.
bool card_takes_press(const InterstitialService& ads, Vec2 point, int width, int height, InputState& out);
// The "confirm" key (Enter, controller A) closes a closable card the same way.
void card_takes_keys(const InterstitialService& ads, const std::vector<std::string>& ui_keys, InputState& out);
