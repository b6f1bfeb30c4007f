/*
 * Builds the card pictures and the close button from discs, lines and rectangles added to a Mesh.
 * draw_card_art() turns away empty rectangles and picks the picture; the duel places two mirrored
 * fighters through one helper. Nearly all sizes are shares of the rectangle's shorter side,
 * measured from its centre with y growing downwards, so the figures keep their proportions in wide
 * and tall rectangles alike. Shapes are layered by the order in which they are added.
 */
#include "platform/sdl/sdl_card_art.hpp"

#include <algorithm>
#include <cmath>

#include "platform/sdl/sdl_icons.hpp"

namespace ragbrawl {

namespace {

// A stick fighter seen from the front: head, torso capsule, limbs as thick lines, and a baton.
void fighter(Mesh& m, Vec2 hip, float s, SDL_Color body, bool facing_right) {
    // Mirrors the arms and the baton; the legs are the same for both directions.
    const float dir = facing_right ? 1.0f : -1.0f;
    const float limb = s * 0.11f;
    const Vec2 neck = hip + Vec2{0, -s * 0.55f};
    m.line(hip, neck, s * 0.2f, body);
    // For `s` = 100 the neck is 55 above the hip and the head's centre 75 above it, with a radius
    // of 16.
    m.fill_disc(neck + Vec2{0, -s * 0.2f}, s * 0.16f, body);
    m.line(hip, hip + Vec2{-s * 0.22f, s * 0.5f}, limb, body);
    m.line(hip, hip + Vec2{s * 0.25f, s * 0.45f}, limb, body);
    const Vec2 elbow = neck + Vec2{dir * s * 0.3f, s * 0.05f};
    const Vec2 fist = elbow + Vec2{dir * s * 0.22f, -s * 0.25f};
    m.line(neck, elbow, limb, body);
    m.line(elbow, fist, limb, body);
    m.line(neck, neck + Vec2{-dir * s * 0.28f, s * 0.3f}, limb, body);
    m.line(fist, fist + Vec2{dir * s * 0.12f, -s * 0.5f}, limb * 0.9f, {235, 220, 190, 255});
}

void shop_art(Mesh& m, const ScreenRect& r) {
    const Vec2 c{r.x + r.w * 0.5f, r.y + r.h * 0.5f};
    const float s = std::min(r.w, r.h);
    m.fill_disc(c, s * 0.46f, {255, 196, 64, 40});
    draw_icon(m, "icon_shop", {c.x - s * 0.3f, c.y - s * 0.34f, s * 0.6f, s * 0.6f}, {255, 196, 64, 255});
    // A spill of coins in front of the bag.
    const Vec2 coins[] = {{-0.3f, 0.3f},  {-0.12f, 0.36f}, {0.08f, 0.33f},
                          {0.26f, 0.28f}, {-0.2f, 0.2f},   {0.17f, 0.18f}};
    for (const Vec2 k : coins) {
        const Vec2 p = c + k * s;
        // The darker, larger disc goes first and shows as a rim: for `s` = 200 the radii are 15
        // and 12, leaving 3 pixels.
        m.fill_disc(p, s * 0.075f, {150, 100, 20, 255});
        m.fill_disc(p, s * 0.06f, {255, 210, 70, 255});
    }
    // Green "+" badges for the two upgrades.
    for (const Vec2 k : {Vec2{-0.34f, -0.3f}, Vec2{0.34f, -0.3f}}) {
        const Vec2 p = c + k * s;
        m.fill_disc(p, s * 0.1f, {60, 170, 90, 255});
        m.line(p + Vec2{-s * 0.055f, 0}, p + Vec2{s * 0.055f, 0}, s * 0.03f, {255, 255, 255, 255});
        m.line(p + Vec2{0, -s * 0.055f}, p + Vec2{0, s * 0.055f}, s * 0.03f, {255, 255, 255, 255});
    }
}

void duel_art(Mesh& m, const ScreenRect& r) {
    const Vec2 c{r.x + r.w * 0.5f, r.y + r.h * 0.5f};
    const float s = std::min(r.w, r.h);
    m.fill_rect(r.x + r.w * 0.08f, c.y + s * 0.34f, r.w * 0.84f, s * 0.04f, {150, 110, 70, 255});  // the boards
    m.fill_disc(c + Vec2{0, -s * 0.05f}, s * 0.42f, {120, 170, 255, 30});
    // The lower foot ends 0.05 + 0.55 * 0.5 = 0.325 of `s` below the centre, just above the boards
    // at 0.34, so hip height, fighter scale and boards must change together.
    fighter(m, c + Vec2{-s * 0.24f, s * 0.05f}, s * 0.55f, {90, 150, 255, 255}, true);
    fighter(m, c + Vec2{s * 0.24f, s * 0.05f}, s * 0.55f, {225, 70, 60, 255}, false);
    // Spark where the batons cross.
    const Vec2 hit = c + Vec2{0, -s * 0.38f};
    for (int i = 0; i < 8; ++i) {
        // 0.785 is about a quarter of pi, so eight steps go once round the circle.
        const float a = static_cast<float>(i) * 0.785f;
        m.line(hit + Vec2{std::cos(a), std::sin(a)} * (s * 0.04f), hit + Vec2{std::cos(a), std::sin(a)} * (s * 0.11f),
               s * 0.02f, {255, 235, 150, 255});
    }
}

}  // namespace

void draw_card_art(Mesh& mesh, CardArt art, const ScreenRect& rect) {
    // Written as a negated test so that NaN sizes are turned away too.
    if (!(rect.w > 0 && rect.h > 0)) return;
    switch (art) {
        case CardArt::Shop:
            shop_art(mesh, rect);
            break;
        case CardArt::Duel:
            duel_art(mesh, rect);
            break;
        case CardArt::None:
            break;
    }
}

void draw_card_close(Mesh& mesh, const ScreenRect& r) {
    const Vec2 c{r.x + r.w * 0.5f, r.y + r.h * 0.5f};
    const float rad = std::min(r.w, r.h) * 0.5f;
    mesh.fill_disc(c, rad, {255, 255, 255, 235});
    // The stroke never gets thinner than 2 pixels: a radius of 10 would give 1.6 and is raised,
    // while 20 gives 3.2.
    const float k = rad * 0.42f, w = std::max(2.0f, rad * 0.16f);
    mesh.line(c + Vec2{-k, -k}, c + Vec2{k, k}, w, {28, 32, 44, 255});
    mesh.line(c + Vec2{-k, k}, c + Vec2{k, -k}, w, {28, 32, 44, 255});
}

}  // namespace ragbrawl
