// Paints a DrawList with an SDL_Renderer. Shared by the window and the offscreen target.
#pragma once

#include <filesystem>
#include <vector>

#include "platform/device/draw_list.hpp"
#include "platform/sdl/sdl_images.hpp"
#include "platform/sdl/sdl_mesh.hpp"
#include "platform/sdl/sdl_text.hpp"

namespace ragbrawl {

// Maps world units to target pixels: the target shows world y from
// view_center.y - view_half_height to view_center.y + view_half_height, x at the same scale,
// y up in the world and down on screen.
struct WorldView {
    Vec2 center;
    float px_per_unit = 1;
    Vec2 screen_center;

    static WorldView of(const DrawList& list, int width, int height);
    Vec2 to_screen(Vec2 world) const {
        return {screen_center.x + (world.x - center.x) * px_per_unit,
                screen_center.y - (world.y - center.y) * px_per_unit};
    }
    // A world-space offset rotated by `angle` (counter-clockwise), in pixels.
    Vec2 rotate_to_screen(Vec2 local, float cos_a, float sin_a) const {
        return {(local.x * cos_a - local.y * sin_a) * px_per_unit,
                -(local.x * sin_a + local.y * cos_a) * px_per_unit};
    }
};

// Directory that relative image paths are resolved against by default.
std::filesystem::path default_asset_dir();

class DrawListPainter {
public:
    // `renderer` must outlive the painter.
    explicit DrawListPainter(SDL_Renderer* renderer, std::filesystem::path asset_dir = default_asset_dir());
    DrawListPainter(const DrawListPainter&) = delete;
    DrawListPainter& operator=(const DrawListPainter&) = delete;

    // Draws the whole frame into the renderer's current target of `width` x `height` pixels
    // (does not present).
    void paint(const DrawList& list, int width, int height);

    TextRenderer& text() { return text_; }

private:
    void paint_sprites(const DrawList& list, const WorldView& view, int width, int height);
    void paint_image_sprite(const DrawSprite& s, const WorldView& view);
    void paint_trails(const DrawList& list, const WorldView& view);
    void paint_particles(const DrawList& list, const WorldView& view, int width, int height);
    void paint_ui_images(const DrawList& list);
    void paint_joystick(const DrawJoystick& j);
    void paint_card(const DrawCard& card, int width, int height);
    void paint_overlay(const std::string& overlay, int height);
    void placeholder(const SDL_FRect& dst, double angle_deg);

    SDL_Renderer* renderer_;
    Mesh mesh_;
    TextRenderer text_;
    ImageCache images_;
    bool bad_view_logged_ = false;
    std::vector<Vec2> points_;
    std::vector<float> widths_;
    std::vector<SDL_Color> colors_;
    std::vector<std::size_t> trail_order_;
};

}  // namespace ragbrawl
