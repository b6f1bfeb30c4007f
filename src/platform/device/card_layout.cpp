#include "platform/device/card_layout.hpp"

#include <algorithm>
#include <cmath>

namespace ragbrawl {

namespace {

// Smallest sizes in CSS pixels: a close button a thumb can hit, text a phone can read.
constexpr float kMinClose = 48, kMinText = 13, kMinHint = 12;

}  // namespace

CardLayout card_layout(const ScreenMetrics& screen) {
    CardLayout l;
    const ScreenRect s = screen.safe_rect();
    const float css = screen.pixel_ratio > 0 && std::isfinite(screen.pixel_ratio) ? screen.pixel_ratio : 1.0f;
    const bool portrait = screen.portrait();
    float pw = 0, ph = 0;
    if (portrait) {
        pw = s.w * 0.92f;
        ph = std::min(s.h * 0.8f, pw * 1.5f);
    } else {
        pw = std::min(s.w * 0.86f, s.h * 1.7f);
        ph = s.h * 0.7f;
    }
    l.panel = {s.x + (s.w - pw) * 0.5f, s.y + (s.h - ph) * 0.5f, pw, ph};
    const float pad = std::min(pw, ph) * 0.06f;
    const float c = std::min(std::max(std::min(pw, ph) * 0.13f, kMinClose * css), std::min(pw, ph) * 0.5f);
    l.close = {l.panel.x + pw - c - pad * 0.4f, l.panel.y + pad * 0.4f, c, c};
    const float tag_h = std::max(ph * 0.05f, 20 * css);
    l.tag = {l.panel.x + pad, l.panel.y + pad * 0.6f, tag_h * 1.8f, tag_h};
    l.tag_px = tag_h * 0.62f;
    // Art and text start below the close button's row, so the close never covers either.
    const float top = l.close.y + l.close.h + pad * 0.4f;
    const float bottom = l.panel.y + ph - pad;
    if (portrait) {
        const float art_h = (bottom - top) * 0.42f;
        l.art = {l.panel.x + pad, top, pw - 2 * pad, art_h};
        l.text = {l.panel.x + pad, top + art_h + pad, pw - 2 * pad, bottom - top - art_h - pad};
    } else {
        l.art = {l.panel.x + pad, top, pw * 0.42f - pad, bottom - top};
        l.text = {l.panel.x + pw * 0.42f + pad * 0.5f, top, pw * 0.58f - pad * 1.5f, bottom - top};
    }
    const ScreenRect& t = l.text;
    // From the text box: a title line, a body of a few wrapped lines, a one-line hint.
    l.title_px = std::max(std::min(t.h * 0.14f, t.w * 0.085f), kMinText * 1.4f * css);
    l.body_px = std::max(std::min(t.h * 0.085f, t.w * 0.055f), kMinText * css);
    l.hint_px = std::max(std::min(t.h * 0.07f, t.w * 0.045f), kMinHint * css);
    l.title = {t.x, t.y, t.w, l.title_px * 1.4f};
    l.hint = {t.x, t.y + t.h - l.hint_px * 2.6f, t.w, l.hint_px * 2.6f};
    const float body_y = l.title.y + l.title.h + pad * 0.5f;
    l.body = {t.x, body_y, t.w, std::max(0.0f, l.hint.y - body_y - pad * 0.3f)};
    return l;
}

}  // namespace ragbrawl
