#include "platform/device/card_layout.hpp"

#include <algorithm>

namespace ragbrawl {

CardLayout card_layout(int width, int height) {
    CardLayout l;
    const float w = static_cast<float>(std::max(width, 0)), h = static_cast<float>(std::max(height, 0));
    const float pw = std::min(w * 0.86f, h * 1.7f), ph = h * 0.7f;
    l.panel = {(w - pw) * 0.5f, (h - ph) * 0.5f, pw, ph};
    const float pad = ph * 0.07f;
    l.art = {l.panel.x + pad, l.panel.y + pad * 1.6f, pw * 0.42f - pad, ph - pad * 3.2f};
    l.text = {l.panel.x + pw * 0.42f + pad * 0.5f, l.panel.y + pad * 1.6f, pw * 0.58f - pad * 1.5f, ph - pad * 2.6f};
    const float c = std::max(ph * 0.13f, 28.0f);
    l.close = {l.panel.x + pw - c - pad * 0.4f, l.panel.y + pad * 0.4f, c, c};
    return l;
}

}  // namespace ragbrawl
