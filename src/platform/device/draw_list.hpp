// What one rendered frame shows, in plain data: filled by the runtime from the scene's renderers
// and UI, consumed by a backend (SDL window or offscreen PNG). The backend knows no game rules.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/math.hpp"

namespace ragbrawl {

enum class SpriteShape { Box, Circle, Capsule, Image };

// World-space sprite: centre, rotation (radians, counter-clockwise), full size in world units.
struct DrawSprite {
    SpriteShape shape = SpriteShape::Box;
    std::string image;  // file under assets/ when shape == Image
    Vec2 center;
    float angle = 0;
    Vec2 size{1, 1};
    Color color;
    int order = 0;  // lower draws first
    // Nothing simulated carries it (no moving body on its object or above): it stays where it
    // is unless game code moves it, so a backend may keep it drawn in a cache.
    bool fixed = false;

    bool operator==(const DrawSprite&) const = default;
};

// A trail: polyline in world units, width tapering from `width` at the head to 0 at the tail.
struct DrawTrail {
    std::vector<Vec2> points;  // head first
    float width = 0.1f;
    Color color;
    int order = 0;
};

struct DrawParticle {
    Vec2 center;
    float size = 0.1f;  // world units
    Color color;
};

// Screen-space rectangle in pixels, origin top-left.
struct ScreenRect {
    float x = 0, y = 0, w = 0, h = 0;
};

// Edges of a screen that UI keeps clear of (a notch, rounded corners, system bars), in pixels.
struct ScreenInsets {
    float top = 0, right = 0, bottom = 0, left = 0;
};

// A screen as layouts see it: its pixels, how many of them make one CSS pixel (the page's
// device pixel ratio; a window's pixels per point), and its unsafe edges.
struct ScreenMetrics {
    int width = 0, height = 0;
    float pixel_ratio = 1;
    ScreenInsets insets;

    // A plain screen: one pixel per CSS pixel, no insets.
    static ScreenMetrics plain(int w, int h) {
        ScreenMetrics s;
        s.width = w;
        s.height = h;
        return s;
    }
    bool portrait() const { return height > width; }
    // The screen less its insets; never negative.
    ScreenRect safe_rect() const {
        const float w = static_cast<float>(width > 0 ? width : 0), h = static_cast<float>(height > 0 ? height : 0);
        const auto clear = [](float v) { return v > 0 ? v : 0.0f; };  // NaN and negatives read as none
        const float left = std::min(clear(insets.left), w), top = std::min(clear(insets.top), h);
        return {left, top, std::max(0.0f, w - left - clear(insets.right)),
                std::max(0.0f, h - top - clear(insets.bottom))};
    }
};

enum class TextAlign { Left, Center, Right };

struct DrawText {
    std::string text;  // UTF-8
    ScreenRect rect;
    Color32 color;
    float font_px = 24;  // pixel height on this screen
    TextAlign align = TextAlign::Left;
    int layer = 0;     // UI layer: a higher one draws over lower layers' images and texts
    float min_px = 0;  // a label too wide for its rect shrinks no smaller than this
};

struct DrawImage {
    std::string sprite;  // a shape name ("box", "circle", "capsule", "icon_sound_on", ...) or image file
    ScreenRect rect;
    Color32 color;
    int layer = 0;
};

struct DrawJoystick {
    bool visible = false;
    Vec2 base;  // pixels
    Vec2 knob;  // pixels
    float radius = 80;
};

// What a card's picture shows; the painter draws it, no image files involved.
enum class CardArt { None, Shop, Duel };

// Full-screen advertising card drawn over everything while shown.
struct DrawCard {
    bool visible = false;
    std::string title;
    std::string body;
    std::string dismiss_hint;
    CardArt art = CardArt::None;
    bool closable = false;  // the close button is up
};

struct DrawList {
    // Orthographic view: centre and half the view height in world units.
    Vec2 view_center;
    float view_half_height = 10;
    Color background{0.08f, 0.09f, 0.12f, 1};
    std::vector<DrawSprite> sprites;  // sorted by order by the producer
    std::vector<DrawTrail> trails;
    std::vector<DrawParticle> particles;
    std::vector<DrawImage> ui_images;  // in draw order
    std::vector<DrawText> ui_texts;    // drawn after images
    DrawJoystick joystick;
    DrawCard card;
    std::string overlay;   // debug text (profile), drawn top-left when not empty
    std::string warning;   // a problem the player must know about, drawn top-centre over the game
    ScreenMetrics screen;  // the screen this list was laid out for (its card and warning too)

    void clear() {
        sprites.clear();
        trails.clear();
        particles.clear();
        ui_images.clear();
        ui_texts.clear();
        joystick = {};
        card = {};
        overlay.clear();
        warning.clear();
        screen = {};
    }
};

}  // namespace ragbrawl
