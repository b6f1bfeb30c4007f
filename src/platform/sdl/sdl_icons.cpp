/*
 * Turns an icon name into filled polygons, strokes and discs added to a Mesh. draw_icon finds the
 * name in kIcons, builds an IconFrame from the target rectangle and calls the painter stored
 * beside that name. The painters use unit-square coordinates and leave scaling to the frame, so
 * one design serves different sizes. is_icon searches the same table, so the two functions agree
 * on which names exist.
 */
#include "platform/sdl/sdl_icons.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ragbrawl {

namespace {

// Icons are designed on a unit square centred on the origin, y down like the screen.
struct IconFrame {
    // With centre (100, 50) and size 40, at(0.25, -0.5) gives (110, 30), and len(0.1) gives 4.
    Vec2 centre;
    float size;
    Vec2 at(float x, float y) const { return centre + Vec2{x, y} * size; }
    float len(float v) const { return v * size; }
};

void speaker(Mesh& m, const IconFrame& f, SDL_Color c) {
    const Vec2 pts[] = {f.at(-0.40f, -0.12f), f.at(-0.24f, -0.12f), f.at(-0.04f, -0.32f),
                        f.at(-0.04f, 0.32f),  f.at(-0.24f, 0.12f),  f.at(-0.40f, 0.12f)};
    m.fill_polygon(pts, c);
}

void sound_on(Mesh& m, const IconFrame& f, SDL_Color c) {
    speaker(m, f, c);
    const float w = f.len(0.075f);
    // Angle 0 points right, so sweeping from minus to plus the same angle opens the wave away from
    // the speaker.
    m.arc(f.at(-0.02f, 0), f.len(0.17f), -0.8f, 0.8f, w, c);
    m.arc(f.at(-0.02f, 0), f.len(0.33f), -0.85f, 0.85f, w, c);
}

void sound_off(Mesh& m, const IconFrame& f, SDL_Color c) {
    speaker(m, f, c);
    const float w = f.len(0.08f);
    m.line(f.at(0.10f, -0.14f), f.at(0.38f, 0.14f), w, c);
    m.line(f.at(0.10f, 0.14f), f.at(0.38f, -0.14f), w, c);
}

void shop(Mesh& m, const IconFrame& f, SDL_Color c) {
    // Shopping bag: body, and a handle arching over it.
    const Vec2 body[] = {f.at(-0.34f, -0.12f), f.at(0.34f, -0.12f), f.at(0.38f, 0.42f), f.at(-0.38f, 0.42f)};
    m.fill_polygon(body, c);
    // With y down, the angles from pi to 2 pi run from the left over the top to the right, so both
    // handle ends land on the bag's upper edge.
    m.arc(f.at(0, -0.12f), f.len(0.17f), mathx::kPi, 2 * mathx::kPi, f.len(0.075f), c);
}

void sword(Mesh& m, const IconFrame& f, Vec2 axis, SDL_Color c) {
    // A quarter turn of `axis`: in p(u, v), u runs along the blade and v across it. `axis` must
    // have length 1, or the sword is stretched.
    const Vec2 side{-axis.y, axis.x};
    auto p = [&](float u, float v) { return f.centre + (axis * u + side * v) * f.size; };
    const Vec2 blade[] = {p(-0.20f, -0.06f), p(0.34f, -0.06f), p(0.47f, 0), p(0.34f, 0.06f), p(-0.20f, 0.06f)};
    m.fill_polygon(blade, c);
    const Vec2 guard[] = {p(-0.27f, -0.17f), p(-0.19f, -0.17f), p(-0.19f, 0.17f), p(-0.27f, 0.17f)};
    m.fill_polygon(guard, c);
    const Vec2 grip[] = {p(-0.42f, -0.045f), p(-0.26f, -0.045f), p(-0.26f, 0.045f), p(-0.42f, 0.045f)};
    m.fill_polygon(grip, c);
    m.fill_disc(p(-0.44f, 0), f.len(0.065f), c);
}

void duel(Mesh& m, const IconFrame& f, SDL_Color c) {
    const float k = 1.0f / std::sqrt(2.0f);
    sword(m, f, {k, -k}, c);
    sword(m, f, {-k, -k}, c);
}

void star(Mesh& m, const IconFrame& f, SDL_Color c) {
    std::vector<Vec2> pts;
    for (int i = 0; i < 10; ++i) {
        const float r = i % 2 == 0 ? 0.48f : 0.21f;
        // Ten corners 36 degrees apart, starting straight up: even ones are tips, odd ones
        // notches.
        const float a = -mathx::kPi / 2 + i * mathx::kPi / 5;
        pts.push_back(f.at(std::cos(a) * r, std::sin(a) * r + 0.03f));
    }
    m.fill_polygon(pts, c);
}

void link(Mesh& m, const IconFrame& f, SDL_Color c) {
    // Two chain links on the diagonal, overlapping in the middle.
    const float k = 1.0f / std::sqrt(2.0f);
    const Vec2 axis{k, -k}, side{k, k};
    for (float offset : {-0.17f, 0.17f}) {
        // The corner radius equals the half height, which makes the ends semicircles. Along the
        // axis the links span -0.39 to 0.05 and -0.05 to 0.39, so they overlap by 0.1.
        auto outline = rounded_rect_outline({0.22f * f.size, 0.11f * f.size}, 0.11f * f.size);
        for (auto& q : outline) q = f.centre + axis * (offset * f.size + q.x) + side * q.y;
        m.stroke(outline, f.len(0.08f), c, true);
    }
}

}  // namespace

namespace {
using IconPainter = void (*)(Mesh&, const IconFrame&, SDL_Color);
struct IconEntry {
    std::string_view name;
    IconPainter paint_shape;
};
constexpr IconEntry kIcons[] = {{"icon_sound_on", sound_on}, {"icon_sound_off", sound_off}, {"icon_shop", shop},
                                {"icon_duel", duel},         {"icon_star", star},           {"icon_link", link}};
}  // namespace

bool is_icon(std::string_view name) {
    for (const auto& e : kIcons)
        if (e.name == name) return true;
    return false;
}

bool draw_icon(Mesh& mesh, std::string_view name, const ScreenRect& rect, SDL_Color color) {
    for (const auto& e : kIcons) {
        if (e.name != name) continue;
        // Half of a negative width still leads to the middle, and fabs keeps the size positive.
        const IconFrame frame{{rect.x + rect.w * 0.5f, rect.y + rect.h * 0.5f},
                              std::min(std::fabs(rect.w), std::fabs(rect.h))};
        // An empty rectangle draws nothing but still returns true, so false means an unknown name.
        if (frame.size > 0) e.paint_shape(mesh, frame, color);
        return true;
    }
    return false;
}

}  // namespace ragbrawl
