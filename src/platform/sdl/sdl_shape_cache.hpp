// UI shapes (boxes, discs, capsules, icons) kept drawn in small textures, keyed by what they show
// and where they sit within a pixel, so a HUD that stays put costs one copy per shape a frame.
// A shape seen for the first time, or one that changes every frame (a bar that grows), is drawn
// directly; one that shows again unchanged on the next frame gets its texture.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/device/draw_list.hpp"
#include "platform/sdl/lru_cache.hpp"
#include "platform/sdl/sdl_handles.hpp"
#include "platform/sdl/sdl_mesh.hpp"

namespace ragbrawl {

class ShapeCache {
public:
    // Draws a shape of one colour into the mesh at a rectangle in pixels.
    using Painter = std::function<void(Mesh&, const ScreenRect&)>;

    ShapeCache(SDL_Renderer* renderer, bool software);

    // Copies the shape from its texture (after flushing `pending`, so the drawing order holds)
    // and returns true; false when the caller draws it directly this frame.
    bool draw(const std::string& sprite, const ScreenRect& rect, SDL_Color color, const Painter& paint, Mesh& pending);
    // Draws a small disc from a white disc texture of about its radius, tinted: how the software
    // renderer draws particles (hundreds of tiny soft discs a frame), placed to the nearest pixel.
    // False when there is no texture for it (the caller draws the disc itself).
    bool stamp_disc(Vec2 centre, float radius, SDL_Color color, Mesh& pending);
    // Marks the end of a frame: shapes not drawn for a while are forgotten.
    void end_frame() { ++frame_; }
    void clear() {
        cache_.clear();
        for (Disc& d : discs_) d = {};
    }
    std::size_t size() const { return cache_.size(); }

private:
    struct Key {
        std::string sprite;
        float w, h, fx, fy;  // size and position within the pixel
        std::uint32_t color;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };
    struct Entry {
        sdl::TexturePtr texture;  // empty until the shape shows up again unchanged
        int w = 0, h = 0;
        std::uint64_t last_frame = 0;
    };
    bool build(Entry& e, const Key& key, SDL_Color color, const Painter& paint);
    struct Disc {
        sdl::TexturePtr texture;
        int side = 0;
    };
    static constexpr int kDiscSteps = 8;  // radii in eighths of a pixel
    static constexpr int kMaxDiscRadius = 16;

    SDL_Renderer* renderer_;
    Mesh mesh_;
    bool disabled_ = false;
    std::uint64_t frame_ = 1;
    LruCache<Key, Entry, KeyHash> cache_{96};
    Disc discs_[kMaxDiscRadius * kDiscSteps + 1];
};

}  // namespace ragbrawl
