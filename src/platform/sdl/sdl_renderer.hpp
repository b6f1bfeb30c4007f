// Paints a DrawList with an SDL_Renderer. Shared by the window and the offscreen target.
#pragma once

#include <filesystem>
#include <vector>

#include "platform/device/draw_list.hpp"
#include "platform/sdl/sdl_backdrop.hpp"
#include "platform/sdl/sdl_images.hpp"
#include "platform/sdl/sdl_mesh.hpp"
#include "platform/sdl/sdl_shape_cache.hpp"
#include "platform/sdl/sdl_text.hpp"
#include "platform/sdl/world_view.hpp"

namespace ragbrawl {

class DrawListPainter {
public:
    // `renderer` must outlive the painter. Relative image paths are looked up under `asset_dir`
    // (the game's data folder) first.
    explicit DrawListPainter(SDL_Renderer* renderer, std::filesystem::path asset_dir = {});
    DrawListPainter(const DrawListPainter&) = delete;
    DrawListPainter& operator=(const DrawListPainter&) = delete;

    // Draws the whole frame into the renderer's current target of `width` x `height` pixels
    // (does not present). On SDL's software renderer the backdrop (the leading sprites that do
    // not move), UI shapes and particle discs come from textures kept between frames;
    // invalidate_caches() after the renderer lost its textures. Other renderers (GPUs, Mesa's
    // software OpenGL) draw everything in blended batches, which measured faster there.
    void paint(const DrawList& list, int width, int height);
    void invalidate_caches() {
        backdrop_.invalidate();
        shapes_.clear();
    }
    // With caches off everything is drawn afresh every frame (for comparisons and measuring);
    // they are on by default for the software renderer only.
    void set_caches(bool on) {
        caches_ = on;
        invalidate_caches();
    }

    TextRenderer& text() { return text_; }

private:
    // Returns how many leading sprites the backdrop texture drew (0: none, nor the background).
    std::size_t paint_backdrop(const DrawList& list, const WorldView& view, int width, int height);
    void paint_sprites(const DrawList& list, std::size_t begin, std::size_t end, const WorldView& view, int width,
                       int height);
    void paint_image_sprite(const DrawSprite& s, const WorldView& view);
    void paint_trails(const DrawList& list, const WorldView& view, int width, int height);
    void paint_particles(const DrawList& list, const WorldView& view, int width, int height);
    void paint_ui_images(const DrawList& list, int layer);
    void paint_ui_shape(Mesh& mesh, const std::string& sprite, const ScreenRect& r, SDL_Color color);
    void paint_joystick(const DrawJoystick& j);
    void paint_card(const DrawCard& card, const ScreenMetrics& screen);
    void paint_overlay(const std::string& overlay, int height);
    void paint_warning(const std::string& warning, const ScreenMetrics& screen);
    void placeholder(const SDL_FRect& dst, double angle_deg);

    SDL_Renderer* renderer_;
    bool software_;
    bool caches_;
    Mesh mesh_;
    TextRenderer text_;
    ImageCache images_;
    BackdropCache backdrop_;
    ShapeCache shapes_;
    bool bad_view_logged_ = false;
    std::vector<Vec2> points_;
    std::vector<float> widths_;
    std::vector<SDL_Color> colors_;
    std::vector<std::size_t> trail_order_;
};

}  // namespace ragbrawl
