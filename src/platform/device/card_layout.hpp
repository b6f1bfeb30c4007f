// Where the full-screen advertising card's parts sit on a w x h screen. The painter draws by it
// and the input mapper hit-tests the close button by it (app/card_input.hpp), so the two
// can never disagree.
#pragma once

#include "platform/device/draw_list.hpp"

namespace ragbrawl {

struct CardLayout {
    ScreenRect panel;  // the card itself
    ScreenRect art;    // the promotion's picture, left half of the panel
    ScreenRect text;   // title, body and hint, right half
    ScreenRect close;  // the close button in the panel's top-right corner
};

CardLayout card_layout(int width, int height);

}  // namespace ragbrawl
