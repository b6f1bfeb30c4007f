// The backdrop kept drawn in a texture: the leading sprites of a draw list that do not move,
// over the background, painted into a texture a margin larger than the target and copied to it
// while they and the target size stay the same, the view stays inside and the zoom stays within
// a few percent (the copy is then scaled, smoothly). Painted again when any of that changes.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <optional>
#include <vector>

#include "platform/device/draw_list.hpp"
#include "platform/sdl/sdl_handles.hpp"
#include "platform/sdl/world_view.hpp"

namespace ragbrawl {

class BackdropCache {
public:
    // `software`: SDL's software renderer, which scales copies with the nearest pixel (smooth
    // scaling costs it several times as much); other renderers scale smoothly.
    BackdropCache(SDL_Renderer* renderer, bool software) : renderer_(renderer), software_(software) {}

    // How many leading sprites of `list` the backdrop holds: the fixed ones before the first
    // that moves.
    static std::size_t backdrop_size(const DrawList& list);

    // Copies the backdrop over the whole target when the cached one fits this frame; false when
    // it has to be painted again (or the sprites drawn directly).
    bool copy(const DrawList& list, std::size_t count, const WorldView& view, int width, int height);
    // Whether painting the cache now is worth it: not when it was painted for the last frame
    // already and did not fit this one (then the sprites are drawn directly).
    bool worth_rebuilding() const { return !disabled_ && !painted_last_frame_; }
    // Makes the cache texture the render target, cleared to the background, and returns the
    // view to paint the backdrop with; nothing when no texture can be made (the caller draws
    // directly and the cache stays off).
    std::optional<WorldView> begin(const DrawList& list, const WorldView& view, int width, int height);
    // Restores the window as the target and remembers what the texture shows.
    void end(const DrawList& list, std::size_t count);
    // Forgets the texture (its contents are lost, e.g. after a render-target reset).
    void invalidate() { valid_ = false; }

private:
    std::optional<SDL_Rect> source_rect(const WorldView& view, int width, int height) const;

    SDL_Renderer* renderer_;
    bool software_;
    sdl::TexturePtr texture_;
    bool disabled_ = false;
    bool valid_ = false;
    int tex_w_ = 0, tex_h_ = 0;        // texture size
    int target_w_ = 0, target_h_ = 0;  // the target it was made for
    Vec2 center_;                      // world point at the texture's centre
    float px_per_unit_ = 0;
    Color background_;
    std::vector<DrawSprite> sprites_;  // what it shows
    bool painted_last_frame_ = false;
    bool painted_this_frame_ = false;
};

}  // namespace ragbrawl
