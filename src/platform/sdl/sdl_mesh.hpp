// Batches filled 2D shapes (pixel coordinates) into one SDL_RenderGeometry call. Every shape
// gets a soft alpha fringe (about a pixel and a half) along its outline, so edges look
// antialiased even on the software renderer.
#pragma once

#include <SDL.h>

#include <span>
#include <vector>

#include "platform/core/math.hpp"

namespace ragbrawl {

SDL_Color to_sdl(Color c);
SDL_Color to_sdl(Color32 c);

// Number of segments that keeps a circle of `radius_px` within a fraction of a pixel of round.
int circle_segments(float radius_px);

// Outline of a rectangle of half extents `half` with corners rounded by `radius` (clamped to
// the shorter half extent), centred on the origin; radius 0 gives the four corners.
// `px_per_unit` converts to pixels to choose how finely corners are divided.
void rounded_rect_outline(Vec2 half, float radius, float px_per_unit, std::vector<Vec2>& out);
std::vector<Vec2> rounded_rect_outline(Vec2 half, float radius, float px_per_unit = 1);

class Mesh {
public:
    // SDL's software renderer blends every triangle through a scratch surface the size of its
    // bounding box, so for it (`software` true) opaque interiors go straight to the target
    // unblended (the same pixels, far cheaper), right after whatever is batched so the drawing
    // order holds. GPU renderers keep everything in one blended batch.
    void set_renderer(SDL_Renderer* renderer, bool software) {
        renderer_ = renderer;
        software_ = software;
    }
    void clear();
    bool empty() const { return indices_.empty(); }
    std::size_t vertex_count() const { return vertices_.size(); }

    // Polygon that is convex or star-shaped around its vertex average; either winding.
    void fill_polygon(std::span<const Vec2> points, SDL_Color color);
    void fill_disc(Vec2 center, float radius, SDL_Color color);
    void fill_ellipse(Vec2 center, Vec2 radii, SDL_Color color);
    void fill_rect(float x, float y, float w, float h, SDL_Color color);
    void fill_rounded_rect(float x, float y, float w, float h, float radius, SDL_Color color);

    // Line through `points` with a per-point half width and colour (trails taper this way).
    void strip(std::span<const Vec2> points, std::span<const float> half_widths, std::span<const SDL_Color> colors,
               bool closed);
    void stroke(std::span<const Vec2> points, float width, SDL_Color color, bool closed);
    void ring(Vec2 center, float radius, float width, SDL_Color color);
    // Arc from angle a0 to a1 (radians, screen orientation: 0 = +x, positive = clockwise on screen).
    void arc(Vec2 center, float radius, float a0, float a1, float width, SDL_Color color);
    void line(Vec2 a, Vec2 b, float width, SDL_Color color);

    // Draws everything batched so far and empties the batch.
    void flush(SDL_Renderer* renderer);

private:
    int add(Vec2 p, SDL_Color c);
    void tri(int a, int b, int c);
    void quad(int a, int b, int c, int d);  // a-b on one side, c-d the other, same direction

    void fill_interior_now(std::size_t first, int centre, std::size_t n);
    bool fill_box_now(std::size_t first);

    SDL_Renderer* renderer_ = nullptr;
    bool software_ = false;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<SDL_Vertex> direct_vertices_;  // one opaque interior, three vertices per triangle
    std::vector<int> direct_indices_;
    void circle_points(Vec2 center, Vec2 radii, int segments, float a0, float sweep, bool closed);

    std::vector<Vec2> scratch_;  // cleaned input points
    std::vector<Vec2> shape_;    // generated outlines
    std::vector<float> widths_;
    std::vector<SDL_Color> colors_;
};

}  // namespace ragbrawl
