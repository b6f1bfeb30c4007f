// Text drawing with SDL2_ttf: system font found through fontconfig, fonts cached per pixel
// size, rendered labels cached as textures (bounded, least recently used evicted first).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/device/draw_list.hpp"
#include "platform/sdl/lru_cache.hpp"
#include "platform/sdl/sdl_handles.hpp"

namespace ragbrawl {

enum class FontFace { Bold, Regular, Mono };

struct TextTexture {
    sdl::TexturePtr texture;  // white glyphs on transparent; tinted at draw time
    int w = 0, h = 0;
};

class TextRenderer {
public:
    // `renderer` must outlive this object. Looks the fonts up once; when none is found, logs
    // one clear error and every draw becomes a no-op.
    explicit TextRenderer(SDL_Renderer* renderer, std::size_t max_textures = 256);
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    bool available() const { return available_; }

    // Draws `text.text` in `text.rect`: aligned left/centre/right, vertically centred. A label
    // wider than its rect is re-rendered at a smaller size so it fits. With `wrap`, lines break
    // at the rect width instead. Newlines always break.
    void draw(const DrawText& text, FontFace face = FontFace::Bold, bool wrap = false);

    // Cached texture of `text` at `px` (white), or nullptr when it cannot be rendered.
    // `wrap_px` 0 breaks at newlines only. Valid until the next call.
    const TextTexture* texture(std::string_view text, int px, FontFace face, int wrap_px = 0,
                               TextAlign align = TextAlign::Left);

    std::size_t cached_textures() const { return textures_.size(); }
    const std::string& font_file(FontFace face) const { return files_[static_cast<int>(face)]; }

private:
    struct TextKey {
        std::string text;
        int px = 0, wrap = 0;
        FontFace face = FontFace::Bold;
        TextAlign align = TextAlign::Left;
        bool operator==(const TextKey&) const = default;
    };
    struct TextKeyHash {
        std::size_t operator()(const TextKey& k) const;
    };
    struct FontKeyHash {
        std::size_t operator()(int k) const { return std::hash<int>{}(k); }
    };

    TTF_Font* font(FontFace face, int px);
    static int font_key(FontFace face, int px) { return px * 4 + static_cast<int>(face); }

    SDL_Renderer* renderer_;
    sdl::TtfLibrary ttf_;
    bool available_ = false;
    bool open_failed_logged_ = false;
    std::string files_[3];
    LruCache<int, sdl::FontPtr, FontKeyHash> fonts_{24};
    LruCache<TextKey, TextTexture, TextKeyHash> textures_;
};

}  // namespace ragbrawl
