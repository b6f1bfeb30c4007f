/*
 * Draws labels by rendering the text once in white, keeping the result as a texture, and tinting
 * that texture on the way to the screen. A draw asks for the texture, which asks for the font only
 * when the label is not cached yet. Both caches evict, so a pointer from either is for immediate
 * use. If SDL_ttf or the font lookup fails at construction, drawing quietly does nothing.
 */
#include "platform/sdl/sdl_text.hpp"

#include <algorithm>
#include <cmath>

#include "platform/sdl/font_lookup.hpp"

namespace ragbrawl {

namespace {

// Sizes are clamped to this range before the cache key is built, so requests for 3 px and 6 px
// share one texture.
constexpr int kMinPx = 6;
constexpr int kMaxPx = 400;

int ttf_align(TextAlign a) {
    switch (a) {
        case TextAlign::Center:
            return TTF_WRAPPED_ALIGN_CENTER;
        case TextAlign::Right:
            return TTF_WRAPPED_ALIGN_RIGHT;
        default:
            return TTF_WRAPPED_ALIGN_LEFT;
    }
}

}  // namespace

std::size_t TextRenderer::TextKeyHash::operator()(const TextKey& k) const {
    std::size_t h = std::hash<std::string>{}(k.text);
    // The shifts of h make the order of the fields count, so size 20 with wrap 0 and size 0 with
    // wrap 20 normally hash apart.
    auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    mix(static_cast<std::size_t>(k.px));
    mix(static_cast<std::size_t>(k.wrap));
    mix(static_cast<std::size_t>(k.face));
    mix(static_cast<std::size_t>(k.align));
    return h;
}

TextRenderer::TextRenderer(SDL_Renderer* renderer, std::size_t max_textures)
    : renderer_(renderer), textures_(max_textures) {
    if (!ttf_.ok()) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "text disabled: SDL_ttf failed to start: %s", TTF_GetError());
        return;
    }
    auto bold = find_font_file({"DejaVu Sans:bold", "sans-serif:bold", "sans-serif"});
    auto regular = find_font_file({"DejaVu Sans", "sans-serif"});
    auto mono = find_font_file({"DejaVu Sans Mono", "monospace"});
    if (!bold && !regular && !mono) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION,
                     "text disabled: fontconfig found no font for \"DejaVu Sans\", \"sans-serif\" or "
                     "\"monospace\" (install fonts-dejavu-core)");
        return;
    }
    // Any face found stands in for the missing ones.
    const std::string& any = bold ? *bold : regular ? *regular : *mono;
    // Bold and mono both prefer regular as their substitute. If only mono was found, all three
    // entries name that file, so font() has a path for whichever face is asked.
    files_[static_cast<int>(FontFace::Bold)] = bold.value_or(regular.value_or(any));
    files_[static_cast<int>(FontFace::Regular)] = regular.value_or(any);
    files_[static_cast<int>(FontFace::Mono)] = mono.value_or(regular.value_or(any));
    available_ = true;
}

// The cache owns the font. A failed open is not cached, so the next request tries the file again,
// but only the first failure is logged.
TTF_Font* TextRenderer::font(FontFace face, int px) {
    const int key = font_key(face, px);
    if (auto* f = fonts_.find(key)) return f->get();
    const std::string& file = files_[static_cast<int>(face)];
    sdl::FontPtr opened(TTF_OpenFont(file.c_str(), px));
    if (!opened) {
        if (!open_failed_logged_) {
            SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "cannot open font %s at %d px: %s", file.c_str(), px,
                         TTF_GetError());
            open_failed_logged_ = true;
        }
        return nullptr;
    }
    return fonts_.put(key, std::move(opened)).get();
}

const TextTexture* TextRenderer::texture(std::string_view text, int px, FontFace face, int wrap_px, TextAlign align) {
    if (!available_ || text.empty()) return nullptr;
    px = std::clamp(px, kMinPx, kMaxPx);
    const bool multiline = wrap_px > 0 || text.find('\n') != std::string_view::npos;
    // Alignment has no effect on a single line, so it is stored as Left there: a centred and a
    // right-aligned "OK" share one texture.
    TextKey key{std::string(text), px, std::max(wrap_px, 0), face, multiline ? align : TextAlign::Left};
    if (auto* t = textures_.find(key)) return t;

    TTF_Font* f = font(face, px);
    if (!f) return nullptr;
    const SDL_Color white{255, 255, 255, 255};
    sdl::SurfacePtr surface;
    if (multiline) {
        // The alignment is a setting of the cached font, which other labels use too, so it is set
        // again before a wrapped render.
        TTF_SetFontWrappedAlign(f, ttf_align(align));
        surface.reset(TTF_RenderUTF8_Blended_Wrapped(f, key.text.c_str(), white, static_cast<Uint32>(key.wrap)));
    } else {
        surface.reset(TTF_RenderUTF8_Blended(f, key.text.c_str(), white));
    }
    if (!surface) return nullptr;  // e.g. text of only zero-width characters
    sdl::TexturePtr tex(SDL_CreateTextureFromSurface(renderer_, surface.get()));
    if (!tex) return nullptr;
    SDL_SetTextureBlendMode(tex.get(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex.get(), SDL_ScaleModeLinear);
    TextTexture entry{std::move(tex), surface->w, surface->h};
    return &textures_.put(key, std::move(entry));
}

void TextRenderer::draw(const DrawText& text, FontFace face, bool wrap) {
    if (!available_ || text.text.empty() || text.color.a == 0) return;
    // A NaN or infinity has no valid integer form for the rounding and casts below.
    if (!std::isfinite(text.font_px) || !std::isfinite(text.rect.x) || !std::isfinite(text.rect.y) ||
        !std::isfinite(text.rect.w) || !std::isfinite(text.rect.h))
        return;
    int px = static_cast<int>(std::lround(text.font_px));
    // At least 1, because a wrap of 0 would mean breaking at newlines only.
    const int wrap_px = wrap ? std::max(1, static_cast<int>(text.rect.w)) : 0;
    const TextTexture* t = texture(text.text, px, face, wrap_px, text.align);
    if (!t) return;
    // Rounded up so the label does not go below the minimum asked for: 10.2 gives 11.
    const int floor_px = std::max(kMinPx, std::isfinite(text.min_px) ? static_cast<int>(std::ceil(text.min_px)) : 0);
    if (!wrap && text.rect.w > 0 && t->w > text.rect.w && px > floor_px) {
        // Shrink once to the size that fits; both sizes stay cached for the next frame.
        int fitted = std::max(floor_px, static_cast<int>(std::floor(px * text.rect.w / t->w)));
        // Storing the smaller texture may evict the first, so t must move to the new one. A null
        // result returns before anything is stored, which leaves t usable.
        if (const TextTexture* smaller = texture(text.text, fitted, face, 0, text.align)) t = smaller;
    }
    float x = text.rect.x;
    if (text.align == TextAlign::Center)
        x += (text.rect.w - t->w) * 0.5f;
    else if (text.align == TextAlign::Right)
        x += text.rect.w - t->w;
    const float y = text.rect.y + (text.rect.h - t->h) * 0.5f;
    // Whole pixel positions at the texture's own size keep linear filtering from blurring the
    // glyphs.
    SDL_FRect dst{std::round(x), std::round(y), static_cast<float>(t->w), static_cast<float>(t->h)};
    // The tint stays on the shared texture after a draw, so colour and alpha are both set anew
    // here.
    SDL_SetTextureColorMod(t->texture.get(), text.color.r, text.color.g, text.color.b);
    SDL_SetTextureAlphaMod(t->texture.get(), text.color.a);
    SDL_RenderCopyF(renderer_, t->texture.get(), nullptr, &dst);
}

}  // namespace ragbrawl
