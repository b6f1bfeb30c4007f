// What the painter keeps between frames, and how it feeds SDL's software renderer, must not
// change what a frame shows: the backdrop texture, the UI shape textures and the unblended
// interiors are checked pixel by pixel against painting everything afresh.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sdl/sdl_mesh.hpp"
#include "platform/sdl/sdl_offscreen.hpp"

using namespace ragbrawl;

namespace {

constexpr int kW = 640, kH = 360;

// How far two frames of the same size are apart: the largest channel difference, and how many
// pixels differ by more than `tolerance` in any channel.
struct Difference {
    int largest = 0;
    long over = 0;
};

Difference compare(const SDL_Surface* a, const SDL_Surface* b, int tolerance) {
    Difference d;
    for (int y = 0; y < a->h; ++y) {
        const auto* pa =
            reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(a->pixels) + y * a->pitch);
        const auto* pb =
            reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(b->pixels) + y * b->pitch);
        for (int x = 0; x < a->w; ++x) {
            int worst = 0;
            for (int shift = 0; shift < 24; shift += 8)
                worst = std::max(worst, std::abs(static_cast<int>((pa[x] >> shift) & 255) -
                                                 static_cast<int>((pb[x] >> shift) & 255)));
            d.largest = std::max(d.largest, worst);
            d.over += worst > tolerance;
        }
    }
    return d;
}

// A backdrop of big fixed shapes (rotated boxes, wide circles, a translucent halo) behind a
// few moving ones, and on request a HUD of translucent panels, bars and icons.
DrawList scene(Vec2 view_center, float half_height, Color hill = {0.10f, 0.12f, 0.16f, 1}, bool hud = false) {
    DrawList d;
    d.view_center = view_center;
    d.view_half_height = half_height;
    d.background = {0.07f, 0.08f, 0.12f, 1};
    auto sprite = [&](SpriteShape shape, Vec2 c, Vec2 size, float angle, Color color, int order, bool fixed) {
        DrawSprite s;
        s.shape = shape;
        s.center = c;
        s.size = size;
        s.angle = angle;
        s.color = color;
        s.order = order;
        s.fixed = fixed;
        d.sprites.push_back(s);
    };
    sprite(SpriteShape::Circle, {6, 8}, {5, 5}, 0, {0.9f, 0.9f, 0.8f, 0.15f}, -100, true);
    sprite(SpriteShape::Box, {-7, -3}, {11, 11}, 0.7853982f, {0.13f, 0.15f, 0.22f, 1}, -90, true);
    sprite(SpriteShape::Box, {5, -4}, {12.3f, 12.3f}, 0.7853982f, {0.15f, 0.17f, 0.25f, 1}, -90, true);
    sprite(SpriteShape::Circle, {-2, -16}, {26, 26}, 0, hill, -85, true);
    sprite(SpriteShape::Box, {-10, 1}, {1.5f, 9}, 0, {0.16f, 0.16f, 0.2f, 1}, -80, true);
    sprite(SpriteShape::Capsule, {0.3f, 0.2f}, {0.5f, 2.2f}, 0.4f, {0.8f, 0.2f, 0.2f, 1}, 20, false);
    sprite(SpriteShape::Circle, {1.1f, 1.9f}, {0.8f, 0.8f}, 0, {0.95f, 0.8f, 0.6f, 1}, 22, false);
    sprite(SpriteShape::Box, {0, -6}, {40, 4}, 0, {0.24f, 0.2f, 0.18f, 1}, 50, true);
    if (!hud) return d;
    auto ui = [&](const char* shape, ScreenRect r, Color32 c) { d.ui_images.push_back({shape, r, c}); };
    ui("capsule", {20.5f, 12.25f, 180, 40}, {0, 0, 0, 110});
    ui("box", {50, 42.5f, 120, 5}, {230, 60, 60, 255});
    ui("circle", {560.3f, 14, 44, 44}, {10, 10, 14, 150});
    ui("icon_sound_on", {569.3f, 23, 26, 26}, {255, 255, 255, 255});
    ui("icon_duel", {500, 80.6f, 40, 40}, {255, 255, 255, 255});
    ui("icon_shop", {440.2f, 80, 40, 40}, {30, 20, 10, 255});
    return d;
}

// Frames painted by one painter (caches on), and by one with the caches off.
struct Painters {
    OffscreenVideo cached{kW, kH};
    OffscreenVideo fresh{kW, kH};
    Painters() { fresh.painter().set_caches(false); }
    Difference frame(const DrawList& list, int tolerance) {
        cached.present(list);
        fresh.present(list);
        return compare(cached.surface(), fresh.surface(), tolerance);
    }
};

}  // namespace

TEST(SoftwareInteriors, GiveThePixelsOfOneBlendedBatch) {
    // Shapes that overlap in both orders, a square at 45 degrees (whose fan SDL's software
    // renderer would take for rectangles), upright boxes (filled as rectangles) and translucent
    // shapes between opaque ones.
    sdl::SurfacePtr a(SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888));
    sdl::SurfacePtr b(SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888));
    for (SDL_Surface* target : {a.get(), b.get()}) {
        sdl::RendererPtr r(SDL_CreateSoftwareRenderer(target));
        ASSERT_NE(r, nullptr) << SDL_GetError();
        SDL_SetRenderDrawColor(r.get(), 20, 24, 30, 255);
        SDL_RenderClear(r.get());
        Mesh mesh;
        mesh.set_renderer(r.get(), target == a.get());
        const Vec2 diamond[] = {{320, 20}, {470, 170}, {320, 320}, {170, 170}};
        mesh.fill_polygon(diamond, {40, 60, 90, 255});
        mesh.fill_rect(250, 120, 200, 60, {200, 200, 240, 120});
        mesh.fill_rect(-40.2f, 290.6f, 300.7f, 90, {90, 70, 60, 255});  // upright, past the edges
        mesh.fill_rect(400.5f, 210.25f, 120.4f, 33.3f, {30, 120, 200, 255});
        mesh.fill_disc({330, 170}, 45, {220, 60, 50, 255});
        mesh.fill_rounded_rect(100, 200, 300, 80, 40, {60, 200, 90, 255});
        mesh.fill_disc({150, 240}, 30, {255, 255, 255, 90});
        mesh.ring({520, 100}, 50, 6, {255, 220, 0, 255});
        mesh.flush(r.get());
    }
    const Difference d = compare(a.get(), b.get(), 0);
    EXPECT_EQ(d.largest, 0) << d.over << " pixels differ";
}

TEST(BackdropCache, FramesLookAsPaintedAfresh) {
    struct Case {
        const char* what;
        Vec2 center;
        float half_height;
        int tolerance;
        double share;  // of pixels allowed beyond the tolerance
    } cases[] = {
        {"the same view: copied as it is", {0, 0}, 5, 0, 0},
        {"panned by a fraction of a pixel and more", {0.37f, -0.21f}, 5, 8, 0.01},
        // Painted again around another centre: SDL rounds corners off the target differently,
        // which can move an edge pixel by a level.
        {"panned beyond the margin: painted again", {9.5f, 3.1f}, 5, 1, 0},
        {"zoomed in by 2 %: copied scaled", {0.37f, -0.21f}, 4.9f, 8, 0.03},
        {"zoomed out by 10 %: painted again", {0, 0}, 5.5f, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Painters p;
        EXPECT_EQ(p.frame(scene({0, 0}, 5), 0).largest, 0) << "the first frame";
        const Difference d = p.frame(scene(c.center, c.half_height), c.tolerance);
        EXPECT_LE(static_cast<double>(d.over), c.share * kW * kH) << "largest difference " << d.largest;
        // Moving on again shows the same as painting that view afresh.
        EXPECT_EQ(p.frame(scene({c.center.x, c.center.y + 14}, 5), 0).largest, 0);
    }
}

TEST(BackdropCache, AChangedBackdropIsPaintedAgain) {
    Painters p;
    p.frame(scene({0, 0}, 5), 0);
    p.frame(scene({0, 0}, 5), 0);
    const Difference recoloured = p.frame(scene({0, 0}, 5, {0.6f, 0.1f, 0.1f, 1}), 0);
    EXPECT_EQ(recoloured.largest, 0) << "the old hill colour shows";
    DrawList moved = scene({0, 0}, 5);
    moved.sprites[1].center.x += 0.5f;
    EXPECT_EQ(p.frame(moved, 0).largest, 0) << "a moved backdrop shape shows where it was";
    DrawList new_background = scene({0, 0}, 5);
    new_background.background = {0.3f, 0.3f, 0.3f, 1};
    EXPECT_EQ(p.frame(new_background, 0).largest, 0);
}

TEST(ShapeCache, HudShapesLookAsDrawnAndFollowChanges) {
    const Color hill{0.10f, 0.12f, 0.16f, 1};
    Painters p;
    for (int frame = 0; frame < 4; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        const Difference d = p.frame(scene({0, 0}, 5, hill, true), 6);
        EXPECT_LE(d.over, 40) << "largest difference " << d.largest;
        EXPECT_LE(d.largest, 48);
    }
    DrawList changed = scene({0, 0}, 5, hill, true);
    changed.ui_images[1].rect.w = 60;               // the hit-point bar shrinks
    changed.ui_images[3].color = {255, 0, 0, 255};  // an icon turns red
    for (int frame = 0; frame < 3; ++frame) {
        const Difference d = p.frame(changed, 6);
        EXPECT_LE(d.over, 40) << "frame " << frame << ", largest difference " << d.largest;
        EXPECT_LE(d.largest, 48);
    }
}

TEST(ShapeCache, ParticlesStampedOnTheSoftwareRendererKeepTheirColourSizeAndPlace) {
    DrawList d;
    d.view_center = {0, 0};
    d.view_half_height = 5;
    d.background = {0, 0, 0, 1};
    const float sizes[] = {0.05f, 0.08f, 0.15f, 0.3f, 0.6f};
    for (int i = 0; i < 5; ++i) {
        DrawParticle p;
        p.center = {-6.0f + 3.0f * static_cast<float>(i) + 0.013f * static_cast<float>(i), 0.37f};
        p.size = sizes[i];
        p.color = {0.8f, 0.05f, 0.05f, 1.0f - 0.15f * static_cast<float>(i)};
        d.particles.push_back(p);
    }
    Painters p;
    p.frame(d, 0);
    const auto ink = [](const SDL_Surface* s, int x0, int x1) {
        long sum = 0;
        for (int y = 0; y < s->h; ++y) {
            const auto* row =
                reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch);
            for (int x = x0; x < x1; ++x) sum += (row[x] >> 16) & 255;
        }
        return sum;
    };
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE("particle " + std::to_string(i));
        const int x = static_cast<int>(kW / 2 + d.particles[static_cast<std::size_t>(i)].center.x * kH / 10.0f);
        const long stamped = ink(p.cached.surface(), x - 40, x + 40), drawn = ink(p.fresh.surface(), x - 40, x + 40);
        ASSERT_GT(drawn, 0);
        // A disc a pixel or two across has no stable size under whole-pixel rasterising.
        const double slack = d.particles[static_cast<std::size_t>(i)].size * kH / 10.0f < 3 ? 0.5 : 0.15;
        EXPECT_NEAR(static_cast<double>(stamped) / static_cast<double>(drawn), 1.0, slack);
    }
    EXPECT_LE(compare(p.cached.surface(), p.fresh.surface(), 8).over, 5 * 30);
}
