#include "platform/sdl/sdl_backdrop.hpp"

#include <algorithm>
#include <cmath>

#include "platform/sdl/sdl_mesh.hpp"

namespace ragbrawl {

namespace {
// Margin around the target, as a share of its height: how far the view may pan before the
// texture is painted again.
constexpr float kMargin = 0.25f;
// How far the zoom may drift from the texture's before it is painted again.
constexpr float kZoomSlack = 0.04f;

// The pixel format the target uses, so that copies need no conversion (SDL's software renderer
// scales only between equal formats without scratch surfaces).
Uint32 target_format(SDL_Renderer* renderer) {
    if (SDL_Window* w = SDL_RenderGetWindow(renderer)) {
        const Uint32 f = SDL_GetWindowPixelFormat(w);
        if (f != SDL_PIXELFORMAT_UNKNOWN && SDL_BYTESPERPIXEL(f) == 4 && f != SDL_PIXELFORMAT_ARGB2101010) return f;
    }
    return SDL_PIXELFORMAT_ARGB8888;
}
}  // namespace

std::size_t BackdropCache::backdrop_size(const DrawList& list) {
    std::size_t n = 0;
    while (n < list.sprites.size() && list.sprites[n].fixed) ++n;
    return n;
}

std::optional<SDL_Rect> BackdropCache::source_rect(const WorldView& view, int width, int height) const {
    // The part of the texture the target shows, to the nearest pixel: the target's own size at
    // the texture's zoom, a little more or less when the zoom has drifted.
    const float scale = px_per_unit_ / view.px_per_unit;
    const float w = static_cast<float>(width) * scale, h = static_cast<float>(height) * scale;
    const float x = static_cast<float>(tex_w_) * 0.5f + (view.center.x - center_.x) * px_per_unit_ - w * 0.5f;
    const float y = static_cast<float>(tex_h_) * 0.5f - (view.center.y - center_.y) * px_per_unit_ - h * 0.5f;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w) || !std::isfinite(h)) return std::nullopt;
    SDL_Rect r{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), width, height};
    if (scale != 1) {
        r.w = static_cast<int>(std::lround(w));
        r.h = static_cast<int>(std::lround(h));
    }
    if (r.w < 1 || r.h < 1 || r.x < 0 || r.y < 0 || r.x + r.w > tex_w_ || r.y + r.h > tex_h_) return std::nullopt;
    return r;
}

bool BackdropCache::copy(const DrawList& list, std::size_t count, const WorldView& view, int width, int height) {
    painted_last_frame_ = painted_this_frame_;
    painted_this_frame_ = false;
    if (!valid_ || !texture_ || count == 0 || width != target_w_ || height != target_h_ ||
        std::fabs(px_per_unit_ / view.px_per_unit - 1) > kZoomSlack || !(list.background == background_) ||
        count != sprites_.size() || !std::equal(sprites_.begin(), sprites_.end(), list.sprites.begin()))
        return false;
    const std::optional<SDL_Rect> src = source_rect(view, width, height);
    return src && SDL_RenderCopy(renderer_, texture_.get(), &*src, nullptr) == 0;
}

std::optional<WorldView> BackdropCache::begin(const DrawList& list, const WorldView& view, int width, int height) {
    valid_ = false;
    const int margin = static_cast<int>(std::ceil(static_cast<float>(height) * kMargin));
    const int w = width + 2 * margin, h = height + 2 * margin;
    if (!texture_ || tex_w_ != w || tex_h_ != h) {
        texture_.reset();
        if (SDL_RenderTargetSupported(renderer_))
            texture_.reset(SDL_CreateTexture(renderer_, target_format(renderer_), SDL_TEXTUREACCESS_TARGET, w, h));
        if (!texture_) {
            SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "no %dx%d backdrop texture (%s); drawing it every frame", w, h,
                        SDL_GetError());
            disabled_ = true;
            return std::nullopt;
        }
        SDL_SetTextureBlendMode(texture_.get(), SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(texture_.get(), software_ ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
        tex_w_ = w;
        tex_h_ = h;
    }
    if (SDL_SetRenderTarget(renderer_, texture_.get()) != 0) {
        disabled_ = true;
        return std::nullopt;
    }
    const SDL_Color bg = to_sdl(list.background);
    SDL_SetRenderDrawColor(renderer_, bg.r, bg.g, bg.b, 255);
    SDL_RenderClear(renderer_);
    target_w_ = width;
    target_h_ = height;
    center_ = view.center;
    px_per_unit_ = view.px_per_unit;
    background_ = list.background;
    WorldView v = view;
    v.screen_center = {static_cast<float>(w) * 0.5f, static_cast<float>(h) * 0.5f};
    return v;
}

void BackdropCache::end(const DrawList& list, std::size_t count) {
    SDL_SetRenderTarget(renderer_, nullptr);
    sprites_.assign(list.sprites.begin(), list.sprites.begin() + static_cast<std::ptrdiff_t>(count));
    valid_ = true;
    painted_this_frame_ = true;
}

}  // namespace ragbrawl
