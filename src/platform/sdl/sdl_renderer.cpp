/*
 * Turns one draw list into SDL drawing, back to front: world sprites, trails, particles, UI
 * layers, joystick, card, overlay text and warning. Filled shapes collect in mesh_, while textures
 * and text bypass it, so mesh_ has to be flushed before those or shapes beneath would land on top.
 * A backdrop texture may replace the leading sprites, and cached textures the UI shapes and
 * particle discs; when a cache declines, the same shapes are drawn directly.
 */
#include "platform/sdl/sdl_renderer.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "platform/device/card_layout.hpp"
#include "platform/sdl/sdl_card_art.hpp"
#include "platform/sdl/sdl_icons.hpp"

namespace ragbrawl {

namespace {

constexpr SDL_Color kPlaceholder{255, 0, 255, 255};

// Comparisons with NaN are false, so off_target would let such a sprite through; it has to be
// dropped before that test.
bool finite_sprite(const DrawSprite& s) {
    return mathx::finite(s.center) && mathx::finite(s.size) && std::isfinite(s.angle);
}

bool is_software(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    return SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

bool finite_rect(const ScreenRect& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.w) && std::isfinite(r.h);
}

// True when a shape of bounding radius `r` around `p` cannot touch the target.
bool off_target(Vec2 p, float r, int width, int height) {
    return p.x + r < 0 || p.y + r < 0 || p.x - r > width || p.y - r > height;
}

}  // namespace

// Members are initialised in declaration order, so software_ has to stay declared before caches_,
// backdrop_ and shapes_, which read it.
DrawListPainter::DrawListPainter(SDL_Renderer* renderer, std::filesystem::path asset_dir)
    : renderer_(renderer),
      software_(is_software(renderer)),
      caches_(software_),
      text_(renderer),
      images_(renderer, std::move(asset_dir)),
      backdrop_(renderer, software_),
      shapes_(renderer, software_) {
    mesh_.set_renderer(renderer, software_);
}

void DrawListPainter::paint(const DrawList& list, int width, int height) {
    SDL_RenderSetViewport(renderer_, nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);
    mesh_.clear();

    const bool view_ok = std::isfinite(list.view_half_height) && list.view_half_height > 0 &&
                         mathx::finite(list.view_center) && width > 0 && height > 0;
    const WorldView view = view_ok ? WorldView::of(list, width, height) : WorldView{};
    // The backdrop comes from its texture when it can; that covers the background as well.
    const std::size_t first = view_ok ? paint_backdrop(list, view, width, height) : 0;
    if (first == 0) {
        const SDL_Color bg = to_sdl(list.background);
        SDL_SetRenderDrawColor(renderer_, bg.r, bg.g, bg.b, 255);
        SDL_RenderClear(renderer_);
    }
    if (view_ok) {
        // A translucent sprite already in the backdrop would come out denser if drawn again.
        paint_sprites(list, first, list.sprites.size(), view, width, height);
        paint_trails(list, view, width, height);
        paint_particles(list, view, width, height);
    } else if (!bad_view_logged_) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION,
                     "draw list has an unusable view (centre %g,%g, half height %g); world not drawn",
                     list.view_center.x, list.view_center.y, list.view_half_height);
        bad_view_logged_ = true;
    }
    // UI by layers: each layer's images, then its texts, so an overlay covers the texts below.
    int top_layer = 0;
    // Counting starts at 0, so an item with a negative layer matches no pass and is not drawn.
    for (const auto& img : list.ui_images) top_layer = std::max(top_layer, img.layer);
    for (const auto& t : list.ui_texts) top_layer = std::max(top_layer, t.layer);
    for (int layer = 0; layer <= top_layer; ++layer) {
        paint_ui_images(list, layer);
        mesh_.flush(renderer_);
        for (const auto& t : list.ui_texts)
            if (t.layer == layer) text_.draw(t);
    }
    shapes_.end_frame();
    paint_joystick(list.joystick);
    mesh_.flush(renderer_);
    // The list's pixel ratio and insets, on this painter's own size.
    ScreenMetrics screen = list.screen;
    screen.width = width;
    screen.height = height;
    paint_card(list.card, screen);
    paint_overlay(list.overlay, height);
    paint_warning(list.warning, screen);
    mesh_.flush(renderer_);
}

// Tries the kept texture first and rebuilds it only when that copy fails and worth_rebuilding
// agrees. Returning 0 at any step makes paint clear the target and draw all the sprites itself.
std::size_t DrawListPainter::paint_backdrop(const DrawList& list, const WorldView& view, int width, int height) {
    const std::size_t n = caches_ ? BackdropCache::backdrop_size(list) : 0;
    if (n == 0) return 0;
    if (backdrop_.copy(list, n, view, width, height)) return n;
    if (!backdrop_.worth_rebuilding()) return 0;
    const std::optional<WorldView> inside = backdrop_.begin(list, view, width, height);
    if (!inside) return 0;
    // The centre lies at half the area's size, so (650, 370) stands for 1300 x 740, used for
    // culling.
    const int w = static_cast<int>(inside->screen_center.x * 2), h = static_cast<int>(inside->screen_center.y * 2);
    paint_sprites(list, 0, n, *inside, w, h);
    // Has to come before end(), or the batched sprites would miss the backdrop and mix with the
    // frame's own shapes.
    mesh_.flush(renderer_);
    backdrop_.end(list, n);
    return backdrop_.copy(list, n, view, width, height) ? n : 0;
}

void DrawListPainter::paint_sprites(const DrawList& list, std::size_t begin, std::size_t end, const WorldView& view,
                                    int width, int height) {
    for (std::size_t i = begin; i < end; ++i) {
        const DrawSprite& s = list.sprites[i];
        if (!finite_sprite(s)) continue;
        const Vec2 c = view.to_screen(s.center);
        const Vec2 half{std::fabs(s.size.x) * 0.5f, std::fabs(s.size.y) * 0.5f};
        // The half extents' sum is at least the half diagonal, so the test holds at any angle: 3
        // and 4 give 7 against 5. The added pixel allows for the soft edge.
        if (off_target(c, (half.x + half.y) * view.px_per_unit + 1, width, height)) continue;
        const SDL_Color color = to_sdl(s.color);
        const float ca = std::cos(s.angle), sa = std::sin(s.angle);
        switch (s.shape) {
            case SpriteShape::Circle:
                mesh_.fill_disc(c, half.x * view.px_per_unit, color);
                break;
            case SpriteShape::Box:
            case SpriteShape::Capsule: {
                // A radius equal to the shorter half extent rounds the ends fully: half extents 2
                // and 0.5 leave a straight part 3 long between caps of radius 0.5.
                const float radius = s.shape == SpriteShape::Capsule ? std::min(half.x, half.y) : 0.0f;
                rounded_rect_outline(half, radius, view.px_per_unit, points_);
                for (auto& p : points_) p = c + view.rotate_to_screen(p, ca, sa);
                mesh_.fill_polygon(points_, color);
                break;
            }
            case SpriteShape::Image:
                mesh_.flush(renderer_);
                paint_image_sprite(s, view);
                break;
        }
    }
}

void DrawListPainter::paint_image_sprite(const DrawSprite& s, const WorldView& view) {
    const Vec2 c = view.to_screen(s.center);
    const float w = std::fabs(s.size.x) * view.px_per_unit, h = std::fabs(s.size.y) * view.px_per_unit;
    const SDL_FRect dst{c.x - w * 0.5f, c.y - h * 0.5f, w, h};
    // SDL rotates clockwise on screen; world angles are counter-clockwise.
    const double angle = -mathx::rad_to_deg(s.angle);
    SDL_Texture* tex = images_.get(s.image);
    if (!tex) {
        placeholder(dst, angle);
        return;
    }
    const SDL_Color color = to_sdl(s.color);
    // SDL keeps these modulations on the texture, so without setting both each time a sprite would
    // show the tint of the image's last user.
    SDL_SetTextureColorMod(tex, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(tex, color.a);
    // The rectangle holds absolute sizes, so a negative size has to be carried over as a flip.
    int flip = SDL_FLIP_NONE;
    if (s.size.x < 0) flip |= SDL_FLIP_HORIZONTAL;
    if (s.size.y < 0) flip |= SDL_FLIP_VERTICAL;
    SDL_RenderCopyExF(renderer_, tex, nullptr, &dst, angle, nullptr, static_cast<SDL_RendererFlip>(flip));
}

// Takes SDL's convention, degrees clockwise. With y pointing down the plain rotation formula turns
// that way: at 90 degrees the top right corner (w/2, -h/2) moves to (h/2, w/2). Flushing at once
// gives the quad the image's place in the drawing order.
void DrawListPainter::placeholder(const SDL_FRect& dst, double angle_deg) {
    const Vec2 c{dst.x + dst.w * 0.5f, dst.y + dst.h * 0.5f};
    const float a = static_cast<float>(mathx::deg_to_rad(static_cast<float>(angle_deg)));
    const float ca = std::cos(a), sa = std::sin(a);
    const Vec2 corners[4] = {{-dst.w * 0.5f, -dst.h * 0.5f},
                             {dst.w * 0.5f, -dst.h * 0.5f},
                             {dst.w * 0.5f, dst.h * 0.5f},
                             {-dst.w * 0.5f, dst.h * 0.5f}};
    Vec2 pts[4];
    for (int i = 0; i < 4; ++i)
        pts[i] = c + Vec2{corners[i].x * ca - corners[i].y * sa, corners[i].x * sa + corners[i].y * ca};
    mesh_.fill_polygon(pts, kPlaceholder);
    mesh_.flush(renderer_);
}

void DrawListPainter::paint_trails(const DrawList& list, const WorldView& view, int width, int height) {
    // Sorts indices because the list is const; the stable sort keeps list order among equals, so
    // orders 2, 1, 2 paint as trails 1, 0, 2.
    trail_order_.resize(list.trails.size());
    std::iota(trail_order_.begin(), trail_order_.end(), std::size_t{0});
    std::stable_sort(trail_order_.begin(), trail_order_.end(),
                     [&](std::size_t a, std::size_t b) { return list.trails[a].order < list.trails[b].order; });
    for (std::size_t index : trail_order_) {
        const DrawTrail& t = list.trails[index];
        if (t.points.size() < 2 || !std::isfinite(t.width) || t.width <= 0) continue;
        points_.clear();
        for (Vec2 p : t.points) {
            if (!mathx::finite(p)) continue;
            Vec2 s = view.to_screen(p);
            // Measured from the last point kept: with x at 0, 0.3 and 0.6 pixels, the second is
            // dropped and the third stays. Kept neighbours are thus at least half a pixel apart,
            // so total cannot be zero in the division below.
            if (!points_.empty() && (s - points_.back()).length() < 0.5f) continue;
            points_.push_back(s);
        }
        if (points_.size() < 2) continue;
        const float reach = t.width * 0.5f * view.px_per_unit + 2;
        if (std::all_of(points_.begin(), points_.end(), [&](Vec2 p) { return off_target(p, reach, width, height); }))
            continue;
        float total = 0;
        for (std::size_t i = 1; i < points_.size(); ++i) total += (points_[i] - points_[i - 1]).length();
        const SDL_Color base = to_sdl(t.color);
        const float head = t.width * 0.5f * view.px_per_unit;
        widths_.resize(points_.size());
        colors_.resize(points_.size());
        float along = 0;
        for (std::size_t i = 0; i < points_.size(); ++i) {
            if (i > 0) along += (points_[i] - points_[i - 1]).length();
            // Tapers by distance, not point count: points at 0, 30 and 100 pixels give 1, 0.7 and
            // 0. along repeats total's additions in the same order, so the last point ends at 0.
            const float k = 1.0f - along / total;  // 1 at the head, 0 at the tail
            widths_[i] = head * k;
            // Alpha falls only to 35 percent at the tail: a base of 200 gives 200, 161 and 70 for
            // the k values above.
            colors_[i] = {base.r, base.g, base.b, static_cast<Uint8>(std::lround(base.a * (0.35f + 0.65f * k)))};
        }
        mesh_.strip(points_, widths_, colors_, false);
    }
}

void DrawListPainter::paint_particles(const DrawList& list, const WorldView& view, int width, int height) {
    for (const auto& p : list.particles) {
        if (!mathx::finite(p.center) || !std::isfinite(p.size) || p.size <= 0) continue;
        const Vec2 c = view.to_screen(p.center);
        const float r = p.size * 0.5f * view.px_per_unit;
        if (off_target(c, r + 1, width, height)) continue;
        const SDL_Color color = to_sdl(p.color);
        if (color.a == 0) continue;
        // stamp_disc flushes mesh_ before copying its texture, so stamped and batched discs stay
        // in list order. It refuses radii above its limit, which then go to the mesh.
        if (caches_ && shapes_.stamp_disc(c, r, color, mesh_)) continue;
        mesh_.fill_disc(c, r, color);
    }
}

void DrawListPainter::paint_ui_images(const DrawList& list, int layer) {
    for (const auto& img : list.ui_images) {
        if (img.layer != layer || !finite_rect(img.rect)) continue;
        const ScreenRect& r = img.rect;
        const SDL_Color color = to_sdl(img.color);
        const bool shape =
            img.sprite == "box" || img.sprite == "circle" || img.sprite == "capsule" || is_icon(img.sprite);
        if (shape) {
            const auto paint = [&](Mesh& m, const ScreenRect& at) { paint_ui_shape(m, img.sprite, at, color); };
            // The cache declines a size, colour and subpixel offset it has not met, and builds a
            // texture when the same key returns in this frame or the next. A shape that changes
            // every frame is therefore painted straight into mesh_.
            if (!caches_ || !shapes_.draw(img.sprite, r, color, paint, mesh_)) paint(mesh_, r);
            continue;
        }
        mesh_.flush(renderer_);
        const SDL_FRect dst{r.x, r.y, r.w, r.h};
        if (SDL_Texture* tex = images_.get(img.sprite)) {
            SDL_SetTextureColorMod(tex, color.r, color.g, color.b);
            SDL_SetTextureAlphaMod(tex, color.a);
            SDL_RenderCopyF(renderer_, tex, nullptr, &dst);
        } else {
            placeholder(dst, 0);
        }
    }
}

// The shape cache also runs this with its own mesh while a texture is the render target, so it has
// to draw into the mesh and rectangle passed in, not into mesh_.
void DrawListPainter::paint_ui_shape(Mesh& mesh, const std::string& sprite, const ScreenRect& r, SDL_Color color) {
    if (sprite == "box") {
        mesh.fill_rect(r.x, r.y, r.w, r.h, color);
    } else if (sprite == "circle") {
        mesh.fill_ellipse({r.x + r.w * 0.5f, r.y + r.h * 0.5f}, {r.w * 0.5f, r.h * 0.5f}, color);
    } else if (sprite == "capsule") {
        mesh.fill_rounded_rect(r.x, r.y, r.w, r.h, std::min(std::fabs(r.w), std::fabs(r.h)) * 0.5f, color);
    } else {
        draw_icon(mesh, sprite, r, color);
    }
}

void DrawListPainter::paint_joystick(const DrawJoystick& j) {
    if (!j.visible || !mathx::finite(j.base) || !mathx::finite(j.knob) || !std::isfinite(j.radius) || j.radius <= 0)
        return;
    const float ring = std::max(2.0f, j.radius * 0.05f);
    mesh_.fill_disc(j.base, j.radius, {255, 255, 255, 28});
    // Moving the centre line in by half the width keeps the rim within the disc: radius 100 gives
    // a ring 5 wide centred on 97.5.
    mesh_.ring(j.base, j.radius - ring * 0.5f, ring, {255, 255, 255, 110});
    const float knob = j.radius * 0.42f;
    mesh_.fill_disc(j.knob, knob + ring, {0, 0, 0, 40});  // soft shadow under the knob
    mesh_.fill_disc(j.knob, knob, {255, 255, 255, 150});
}

void DrawListPainter::paint_card(const DrawCard& card, const ScreenMetrics& screen) {
    if (!card.visible || screen.width <= 0 || screen.height <= 0) return;
    const float w = static_cast<float>(screen.width), h = static_cast<float>(screen.height);
    const CardLayout l = card_layout(screen);
    const ScreenRect& p = l.panel;
    mesh_.fill_rect(0, 0, w, h, {0, 0, 0, 190});
    const float corner = std::min(p.w, p.h) * 0.06f;
    // Two pixels larger all round, so the opaque panel drawn next leaves just a thin light border;
    // the corner radius grows to match.
    mesh_.fill_rounded_rect(p.x - 2, p.y - 2, p.w + 4, p.h + 4, corner + 2, {255, 255, 255, 40});
    mesh_.fill_rounded_rect(p.x, p.y, p.w, p.h, corner, {28, 32, 44, 255});
    mesh_.fill_rounded_rect(l.art.x, l.art.y, l.art.w, l.art.h, corner * 0.6f, {40, 46, 64, 255});
    // Accent band along the top edge, and a small "AD" tag in its corner.
    const float band = std::min(p.w, p.h) * 0.03f;
    // The inset keeps the band off the rounded corners: a 500 x 400 panel has corner 24 and band
    // 12, giving a bar 452 wide and 7.2 high.
    mesh_.fill_rounded_rect(p.x + corner, p.y + band * 0.5f, p.w - 2 * corner, band * 0.6f, band * 0.3f,
                            {255, 196, 64, 255});
    const ScreenRect& tag = l.tag;
    mesh_.fill_rounded_rect(tag.x, tag.y, tag.w, tag.h, tag.h * 0.25f, {255, 255, 255, 50});
    draw_card_art(mesh_, card.art, l.art);
    if (card.closable) draw_card_close(mesh_, l.close);
    mesh_.flush(renderer_);

    text_.draw(DrawText{"AD", tag, {255, 255, 255, 200}, l.tag_px, TextAlign::Center});
    text_.draw(DrawText{card.title, l.title, {255, 255, 255, 255}, l.title_px, TextAlign::Left});
    // A long body steps down in size until its wrapped lines fit their box, never below the hint's.
    float body_px = l.body_px;
    // Renders the wrapped text to measure it, at most four times. With body 24 and hint 16 the
    // sizes run 24, 21.1, 18.6, 16.4 and then 16, where the max stops a drop to 14.4.
    for (int i = 0; i < 4 && body_px > l.hint_px; ++i) {
        const TextTexture* t = text_.texture(card.body, static_cast<int>(std::lround(body_px)), FontFace::Regular,
                                             std::max(1, static_cast<int>(l.body.w)));
        if (!t || static_cast<float>(t->h) <= l.body.h) break;
        body_px = std::max(l.hint_px, body_px * 0.88f);
    }
    text_.draw(DrawText{card.body, l.body, {210, 216, 230, 255}, body_px, TextAlign::Left}, FontFace::Regular, true);
    text_.draw(DrawText{card.dismiss_hint, l.hint, {255, 255, 255, 150}, l.hint_px, TextAlign::Left}, FontFace::Regular,
               true);
}

void DrawListPainter::paint_overlay(const std::string& overlay, int height) {
    if (overlay.empty()) return;
    // The cast truncates before the clamp: height 400 gives 8 and so 11, 720 gives 15, 1080 gives
    // 23 and so 22.
    const int px = std::clamp(static_cast<int>(height * 0.022f), 11, 22);
    const TextTexture* t = text_.texture(overlay, px, FontFace::Mono);
    if (!t) return;
    const float pad = px * 0.5f;
    const float tw = static_cast<float>(t->w), th = static_cast<float>(t->h);
    // Bottom-left, clear of the hit-point readout and the score line along the top.
    const float y = std::max(8.0f, static_cast<float>(height) - th - 2 * pad - 8);
    mesh_.fill_rounded_rect(8, y, tw + 2 * pad, th + 2 * pad, pad * 0.6f, {0, 0, 0, 150});
    mesh_.flush(renderer_);
    text_.draw(DrawText{overlay, {8 + pad, y + pad, tw, th}, {230, 240, 230, 255}, static_cast<float>(px)},
               FontFace::Mono);
}

// Called last in paint, so the warning stays on top of the card too.
void DrawListPainter::paint_warning(const std::string& warning, const ScreenMetrics& screen) {
    if (warning.empty()) return;
    const ScreenRect safe = screen.safe_rect();
    // An unusable ratio counts as 1. For the size below, height 2400 at ratio 3 gives max(39, 30)
    // = 39, and height 720 at ratio 1 gives max(13, 21) = 21.
    const float css = screen.pixel_ratio > 0 && std::isfinite(screen.pixel_ratio) ? screen.pixel_ratio : 1.0f;
    // Readable on a phone (13 CSS pixels at least), and wrapped inside the safe area.
    const int px =
        std::max(static_cast<int>(std::lround(13 * css)), std::clamp(static_cast<int>(screen.height * 0.03f), 12, 30));
    const float pad = static_cast<float>(px) * 0.6f;
    // Takes off the padding and 8 pixels on each side: a safe width of 360 with px 13 leaves 328.
    // The lower bound keeps the width positive.
    const int wrap = std::max(1, static_cast<int>(safe.w - 2 * pad - 16));
    const TextTexture* t = text_.texture(warning, px, FontFace::Regular, wrap, TextAlign::Center);
    if (!t) return;
    const float tw = static_cast<float>(t->w), th = static_cast<float>(t->h);
    const float x = safe.x + (safe.w - tw) * 0.5f - pad, y = safe.y + 8;
    mesh_.fill_rounded_rect(x, y, tw + 2 * pad, th + 2 * pad, pad * 0.6f, {176, 24, 28, 235});
    mesh_.flush(renderer_);
    text_.draw(
        DrawText{warning, {x + pad, y + pad, tw, th}, {255, 255, 255, 255}, static_cast<float>(px), TextAlign::Center},
        FontFace::Regular, true);
}

}  // namespace ragbrawl
