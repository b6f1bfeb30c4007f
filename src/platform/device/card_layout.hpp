// Where the full-screen advertising card's parts sit on a screen, and how large its texts are.
// The painter draws by it and the input mapper hit-tests the close button by it
// (app/card_input.hpp), so the two can never disagree.
#pragma once

#include "platform/device/draw_list.hpp"

namespace ragbrawl {

struct CardLayout {
    ScreenRect panel;              // the card itself, inside the screen's safe area
    ScreenRect art;                // the promotion's picture: left in landscape, on top in portrait
    ScreenRect text;               // title, body and hint: beside the picture, or under it
    ScreenRect close;              // the close button in the panel's top-right corner
    ScreenRect tag;                // the small "AD" tag in the top-left corner
    ScreenRect title, body, hint;  // the parts of `text`, top to bottom
    float title_px = 0, body_px = 0, hint_px = 0, tag_px = 0;  // font sizes, pixels
};

// Texts are sized from the panel, never below a size that reads on a phone (12 CSS pixels), and
// the close button is never below a thumb's size (44 CSS pixels); nothing of the text lies under it.
CardLayout card_layout(const ScreenMetrics& screen);
inline CardLayout card_layout(int width, int height) { return card_layout(ScreenMetrics::plain(width, height)); }

}  // namespace ragbrawl
