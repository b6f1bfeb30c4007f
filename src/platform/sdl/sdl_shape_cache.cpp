#include "platform/sdl/sdl_shape_cache.hpp"

#include <cmath>
#include <cstring>

namespace ragbrawl {

namespace {
constexpr int kPad = 2;           // room for the soft edge around the rectangle
constexpr float kMaxSide = 1024;  // bigger shapes are drawn directly
}  // namespace

std::size_t ShapeCache::KeyHash::operator()(const Key& k) const {
    std::size_t h = std::hash<std::string>()(k.sprite);
    for (float f : {k.w, k.h, k.fx, k.fy}) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &f, sizeof bits);
        h = h * 1000003u ^ bits;
    }
    return h * 1000003u ^ k.color;
}

ShapeCache::ShapeCache(SDL_Renderer* renderer, bool software) : renderer_(renderer) {
    mesh_.set_renderer(renderer, software);
}

bool ShapeCache::draw(const std::string& sprite, const ScreenRect& rect, SDL_Color color, const Painter& paint,
                      Mesh& pending) {
    if (disabled_ || !(std::fabs(rect.w) < kMaxSide) || !(std::fabs(rect.h) < kMaxSide) || rect.w <= 0 || rect.h <= 0)
        return false;
    const float x0 = std::floor(rect.x), y0 = std::floor(rect.y);
    Key key{sprite,
            rect.w,
            rect.h,
            rect.x - x0,
            rect.y - y0,
            static_cast<std::uint32_t>(color.r) << 24 | static_cast<std::uint32_t>(color.g) << 16 |
                static_cast<std::uint32_t>(color.b) << 8 | color.a};
    Entry* e = cache_.find(key);
    if (!e) {
        Entry fresh;
        fresh.last_frame = frame_;
        cache_.put(key, std::move(fresh));
        return false;
    }
    const bool seen_last_frame = e->last_frame + 1 >= frame_;
    e->last_frame = frame_;
    if (!e->texture && !seen_last_frame) return false;
    pending.flush(renderer_);  // what is batched goes first, and onto the target, not into a texture
    if (!e->texture && !build(*e, key, color, paint)) return false;
    const SDL_Rect dst{static_cast<int>(x0) - kPad, static_cast<int>(y0) - kPad, e->w, e->h};
    return SDL_RenderCopy(renderer_, e->texture.get(), nullptr, &dst) == 0;
}

// The texture starts as the shape's own colour at zero alpha, so that blending the shape onto it
// leaves the colour as it is and only the alpha building up: copied with ordinary blending, the
// texture then gives the pixels the shape drawn directly would.
bool ShapeCache::build(Entry& e, const Key& key, SDL_Color color, const Painter& paint) {
    const int w = static_cast<int>(std::ceil(key.fx + key.w)) + 2 * kPad;
    const int h = static_cast<int>(std::ceil(key.fy + key.h)) + 2 * kPad;
    sdl::TexturePtr tex;
    if (SDL_RenderTargetSupported(renderer_))
        tex.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h));
    if (!tex || SDL_SetRenderTarget(renderer_, tex.get()) != 0) {
        disabled_ = true;  // no render targets here: shapes are drawn directly
        return false;
    }
    SDL_SetTextureBlendMode(tex.get(), SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, 0);
    SDL_RenderClear(renderer_);
    paint(mesh_, ScreenRect{kPad + key.fx, kPad + key.fy, key.w, key.h});
    mesh_.flush(renderer_);
    SDL_SetRenderTarget(renderer_, nullptr);
    e.texture = std::move(tex);
    e.w = w;
    e.h = h;
    return true;
}

bool ShapeCache::stamp_disc(Vec2 centre, float radius, SDL_Color color, Mesh& pending) {
    if (disabled_ || !(radius > 0) || radius > kMaxDiscRadius || !mathx::finite(centre)) return false;
    const int step = std::max(1, static_cast<int>(std::lround(radius * kDiscSteps)));
    Disc& d = discs_[step];
    pending.flush(renderer_);  // what is batched goes first, and onto the target, not into a texture
    if (!d.texture) {
        const float r = static_cast<float>(step) / kDiscSteps;
        const int side = static_cast<int>(std::ceil(2 * r)) + 2 * kPad;
        sdl::TexturePtr tex;
        if (SDL_RenderTargetSupported(renderer_))
            tex.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, side, side));
        if (!tex || SDL_SetRenderTarget(renderer_, tex.get()) != 0) {
            disabled_ = true;
            return false;
        }
        SDL_SetTextureBlendMode(tex.get(), SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, 255, 255, 255, 0);
        SDL_RenderClear(renderer_);
        const float c = static_cast<float>(side) * 0.5f;
        mesh_.fill_disc({c, c}, r, {255, 255, 255, 255});
        mesh_.flush(renderer_);
        SDL_SetRenderTarget(renderer_, nullptr);
        d.texture = std::move(tex);
        d.side = side;
    }
    SDL_SetTextureColorMod(d.texture.get(), color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(d.texture.get(), color.a);
    const SDL_Rect dst{static_cast<int>(std::lround(centre.x - static_cast<float>(d.side) * 0.5f)),
                       static_cast<int>(std::lround(centre.y - static_cast<float>(d.side) * 0.5f)), d.side, d.side};
    return SDL_RenderCopy(renderer_, d.texture.get(), nullptr, &dst) == 0;
}

}  // namespace ragbrawl
