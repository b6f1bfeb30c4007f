/*
 * Builds soft-edged 2D shapes from coloured triangles and hands them to SDL in batches.
 * fill_polygon turns an outline into a fan plus a fringe that fades out; rings, arcs and lines go
 * through stroke to strip, which lays a row of four vertices across the line at each point.
 * Triangles collect in vertices_ and indices_ until flush draws and clears them. With software_
 * and renderer_ set, opaque interiors skip the batch, so what was gathered before is flushed
 * first. shape_ and scratch_ are working buffers that later shapes overwrite.
 */
#include "platform/sdl/sdl_mesh.hpp"

#include <algorithm>
#include <cmath>

namespace ragbrawl {

namespace {

constexpr float kFeather = 1.5f;  // width of the soft edge, pixels
// Longest corner offset, as a multiple of the normal one. Without it, a line that nearly doubles
// back would grow a long spike.
constexpr float kMaxMiter = 2.5f;

// Maps 0..1 to 0..255 with rounding, so 0.5 becomes 128; values outside the range stop at the
// ends.
Uint8 channel(float v) {
    if (!(v > 0)) return 0;  // also maps NaN to 0
    if (v >= 1) return 255;
    return static_cast<Uint8>(std::lround(v * 255.0f));
}

SDL_Color transparent(SDL_Color c) { return {c.r, c.g, c.b, 0}; }

SDL_Color scaled_alpha(SDL_Color c, float k) {
    return {c.r, c.g, c.b, static_cast<Uint8>(std::lround(c.a * std::clamp(k, 0.0f, 1.0f)))};
}

float cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }

// Drops repeated and non-finite points, which would give undefined normals.
void clean_points(std::span<const Vec2> in, std::vector<Vec2>& out, bool closed) {
    // `in` must not view `out`, which is emptied before the first point is read.
    out.clear();
    for (Vec2 p : in) {
        if (!mathx::finite(p)) continue;
        // Compares with the last point kept, so a run of tiny steps still yields a point once it
        // has moved far enough.
        if (!out.empty() && (p - out.back()).length() < 1e-3f) continue;
        out.push_back(p);
    }
    // A last point equal to the first would make the closing edge zero long.
    if (closed && out.size() > 1 && (out.front() - out.back()).length() < 1e-3f) out.pop_back();
}

// Unit normal of segment a->b on the side that a positive-area polygon calls outside.
Vec2 edge_normal(Vec2 a, Vec2 b) {
    // From (0, 0) to (1, 0) this gives (0, -1): up on the screen, which is outside for the top
    // edge of a box listed clockwise.
    Vec2 d = mathx::normalized(b - a);
    return {d.y, -d.x};
}

// Offset direction at a joint between two segment normals, scaled so the offset line stays
// parallel to both segments (capped for sharp corners).
Vec2 miter(Vec2 n0, Vec2 n1) {
    // For a right angle with normals (0, -1) and (1, 0), m is about (0.71, -0.71) and d about
    // 0.71, so the result is (1, -1): one unit away from both edges.
    Vec2 m = mathx::normalized(n0 + n1);
    // Opposite normals cancel out where a line turns straight back, leaving no direction between
    // them.
    if (m == Vec2{}) return n1;
    float d = dot(m, n1);
    return m * std::min(1.0f / std::max(d, 1e-3f), kMaxMiter);
}

}  // namespace

SDL_Color to_sdl(Color c) { return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)}; }
SDL_Color to_sdl(Color32 c) { return {c.r, c.g, c.b, c.a}; }

int circle_segments(float radius_px) {
    if (!(radius_px > 0)) return 8;
    if (!(radius_px < 1e6f)) return 160;  // also keeps infinity away from the int conversion
    // Growing with the square root keeps the gap between chord and true circle at roughly 0.15
    // pixel until the limits apply. Radius 16 gives ceil(23.2) = 24 segments.
    return std::clamp(static_cast<int>(std::ceil(5.8f * std::sqrt(radius_px))), 8, 160);
}

void rounded_rect_outline(Vec2 half, float radius, float px_per_unit, std::vector<Vec2>& out) {
    out.clear();
    half = {std::fabs(half.x), std::fabs(half.y)};
    radius = std::clamp(radius, 0.0f, std::min(half.x, half.y));
    // A corner rounded by less than half a pixel would not show, so four points are enough.
    if (radius * px_per_unit < 0.5f) {
        out.insert(out.end(), {{-half.x, -half.y}, {half.x, -half.y}, {half.x, half.y}, {-half.x, half.y}});
        return;
    }
    const int per_corner = std::max(2, circle_segments(radius * px_per_unit) / 4);
    // Corner centres go top right, bottom right, bottom left, top left, matching the quarter turns
    // from -90 degrees below. The straight sides come from joining one corner's last point to the
    // next one's first.
    const Vec2 centres[4] = {{half.x - radius, -half.y + radius},
                             {half.x - radius, half.y - radius},
                             {-half.x + radius, half.y - radius},
                             {-half.x + radius, -half.y + radius}};
    for (int c = 0; c < 4; ++c) {
        const float start = -mathx::kPi / 2 + c * mathx::kPi / 2;
        for (int i = 0; i <= per_corner; ++i) {
            float a = start + (mathx::kPi / 2) * i / per_corner;
            out.push_back(centres[c] + Vec2{std::cos(a), std::sin(a)} * radius);
        }
    }
}

std::vector<Vec2> rounded_rect_outline(Vec2 half, float radius, float px_per_unit) {
    std::vector<Vec2> out;
    rounded_rect_outline(half, radius, px_per_unit, out);
    return out;
}

// The vectors keep their capacity, so refilling the mesh needs few new allocations.
void Mesh::clear() {
    vertices_.clear();
    indices_.clear();
}

int Mesh::add(Vec2 p, SDL_Color c) {
    vertices_.push_back(SDL_Vertex{SDL_FPoint{p.x, p.y}, c, SDL_FPoint{0, 0}});
    return static_cast<int>(vertices_.size()) - 1;
}

void Mesh::tri(int a, int b, int c) {
    indices_.push_back(a);
    indices_.push_back(b);
    indices_.push_back(c);
}

// The corners come as two rows, a b and then c d, not in order around the outline.
void Mesh::quad(int a, int b, int c, int d) {
    tri(a, b, c);
    tri(b, d, c);
}

void Mesh::fill_polygon(std::span<const Vec2> points, SDL_Color color) {
    if (color.a == 0) return;
    // The cleaned copy goes to scratch_, so callers may pass shape_ but not scratch_ itself.
    clean_points(points, scratch_, true);
    const std::size_t n = scratch_.size();
    if (n < 3) return;
    float area = 0;
    Vec2 centre;
    for (std::size_t i = 0; i < n; ++i) {
        area += cross(scratch_[i], scratch_[(i + 1) % n]);
        centre += scratch_[i];
    }
    if (std::fabs(area) < 1e-6f) return;
    // The fan spreads from the average of the corners, so the whole outline must be visible from
    // there; other polygons would get triangles outside their edge.
    centre = centre / static_cast<float>(n);
    // The sign of the area tells the winding; flipping the normals by it makes them point outwards
    // for either order of points.
    const float side = area > 0 ? 1.0f : -1.0f;
    // An opaque interior is drawn at once, so whatever is batched has to go first.
    const bool direct = software_ && renderer_ && color.a == 255;
    // At alpha 255, drawing without blending gives the colour that blending would; translucent
    // interiors stay in the batch.
    if (direct) flush(renderer_);

    const int c = add(centre, color);
    const int first = static_cast<int>(vertices_.size());
    for (std::size_t i = 0; i < n; ++i) {
        Vec2 prev = scratch_[(i + n - 1) % n], p = scratch_[i], next = scratch_[(i + 1) % n];
        // The fringe reaches 0.75 pixel to each side of the true edge, so the colour is half faded
        // on the edge itself. Vertices alternate inner, outer, which the index sums below and
        // fill_interior_now rely on.
        Vec2 off = miter(edge_normal(prev, p) * side, edge_normal(p, next) * side) * (kFeather * 0.5f);
        add(p - off, color);
        add(p + off, transparent(color));
    }
    // Needs the vertices just added. The fringe queued below is drawn over this interior at the
    // next flush.
    if (direct) fill_interior_now(static_cast<std::size_t>(first), c, n);
    for (std::size_t i = 0; i < n; ++i) {
        int in0 = first + static_cast<int>(2 * i), out0 = in0 + 1;
        int in1 = first + static_cast<int>(2 * ((i + 1) % n)), out1 = in1 + 1;
        if (!direct) tri(c, in0, in1);
        quad(in0, in1, out0, out1);
    }
}

// Draws the fan of centre `centre` over the `n` inner outline vertices from `first` unblended.
// Every triangle gets vertices of its own: SDL's software renderer reads two triangles that
// share an edge as a rectangle when their corners line up, and fills that rectangle instead.
void Mesh::fill_interior_now(std::size_t first, int centre, std::size_t n) {
    if (n == 4 && fill_box_now(first)) return;
    direct_vertices_.clear();
    direct_indices_.clear();
    const SDL_Vertex c = vertices_[static_cast<std::size_t>(centre)];
    for (std::size_t i = 0; i < n; ++i) {
        direct_vertices_.push_back(c);
        direct_vertices_.push_back(vertices_[first + 2 * i]);
        direct_vertices_.push_back(vertices_[first + 2 * ((i + 1) % n)]);
    }
    for (std::size_t i = 0; i < direct_vertices_.size(); ++i) direct_indices_.push_back(static_cast<int>(i));
    // Not restored afterwards, as flush sets blending again before it draws.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_RenderGeometry(renderer_, nullptr, direct_vertices_.data(), static_cast<int>(direct_vertices_.size()),
                       direct_indices_.data(), static_cast<int>(direct_indices_.size()));
}

// An upright box inside is one rectangle fill: the pixels the two triangles would cover (SDL's
// software renderer cuts vertex positions to whole pixels and covers the pixels whose centres
// fall inside), without rasterising them.
bool Mesh::fill_box_now(std::size_t first) {
    // Inner vertices sit in every second slot, so these four reads need an outline of exactly four
    // points.
    const SDL_FPoint p[4] = {vertices_[first].position, vertices_[first + 2].position, vertices_[first + 4].position,
                             vertices_[first + 6].position};
    const auto same = [](float a, float b) { return std::fabs(a - b) < 1e-3f; };
    // The first edge may be vertical or horizontal, depending on which corner the outline starts
    // from.
    const bool upright =
        (same(p[0].x, p[1].x) && same(p[1].y, p[2].y) && same(p[2].x, p[3].x) && same(p[3].y, p[0].y)) ||
        (same(p[0].y, p[1].y) && same(p[1].x, p[2].x) && same(p[2].y, p[3].y) && same(p[3].x, p[0].x));
    if (!upright) return false;
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const SDL_FPoint& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    // Far beyond any target the cut to whole pixels below would overflow; the fan copes.
    if (!(std::fabs(x0) < 1e6f && std::fabs(x1) < 1e6f && std::fabs(y0) < 1e6f && std::fabs(y1) < 1e6f)) return false;
    // A box from x 10 to 30 has its inner edges at 10.75 and 29.25; these cut to 10 and 29, a fill
    // 19 pixels wide.
    const int ix0 = static_cast<int>(x0), ix1 = static_cast<int>(x1), iy0 = static_cast<int>(y0),
              iy1 = static_cast<int>(y1);
    // A box that shrinks to nothing after the cut is skipped but still counts as handled, so the
    // fan is not tried.
    if (ix1 > ix0 && iy1 > iy0) {
        const SDL_Color c = vertices_[first].color;
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
        const SDL_Rect r{ix0, iy0, ix1 - ix0, iy1 - iy0};
        SDL_RenderFillRect(renderer_, &r);
    }
    return true;
}

void Mesh::circle_points(Vec2 center, Vec2 radii, int segments, float a0, float sweep, bool closed) {
    shape_.clear();
    // A closed shape leaves out the end point, which would repeat the first; an open one needs it
    // to reach the end of the sweep.
    const int count = closed ? segments : segments + 1;
    for (int i = 0; i < count; ++i) {
        const float a = a0 + sweep * i / segments;
        shape_.push_back(center + Vec2{std::cos(a) * radii.x, std::sin(a) * radii.y});
    }
}

void Mesh::fill_ellipse(Vec2 center, Vec2 radii, SDL_Color color) {
    radii = {std::fabs(radii.x), std::fabs(radii.y)};
    if (!(radii.x > 0) || !(radii.y > 0) || color.a == 0) return;
    // The longer radius sets the count, so the wide side of a flat ellipse stays smooth.
    circle_points(center, radii, circle_segments(std::max(radii.x, radii.y)), 0, 2 * mathx::kPi, true);
    fill_polygon(shape_, color);
}

void Mesh::fill_disc(Vec2 center, float radius, SDL_Color color) { fill_ellipse(center, {radius, radius}, color); }

void Mesh::fill_rect(float x, float y, float w, float h, SDL_Color color) {
    // A negative width or height only reverses the winding, which fill_polygon allows for.
    const Vec2 pts[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    fill_polygon(pts, color);
}

void Mesh::fill_rounded_rect(float x, float y, float w, float h, float radius, SDL_Color color) {
    // The outline ignores the signs of the half sizes and is centred on the origin, so it is moved
    // into place below.
    rounded_rect_outline({w * 0.5f, h * 0.5f}, radius, 1, shape_);
    const Vec2 c{x + w * 0.5f, y + h * 0.5f};
    for (auto& p : shape_) p += c;
    fill_polygon(shape_, color);
}

void Mesh::strip(std::span<const Vec2> points, std::span<const float> half_widths, std::span<const SDL_Color> colors,
                 bool closed) {
    const std::size_t n = points.size();
    // Each point needs its own half width and colour; a mismatch draws nothing.
    if (n < 2 || half_widths.size() != n || colors.size() != n) return;
    for (Vec2 p : points)
        if (!mathx::finite(p)) return;
    int prev_row = -1, first_row = -1;
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 p = points[i];
        Vec2 n_in, n_out;
        bool has_in = closed || i > 0, has_out = closed || i + 1 < n;
        if (has_in) n_in = edge_normal(points[(i + n - 1) % n], p);
        if (has_out) n_out = edge_normal(p, points[(i + 1) % n]);
        // An open end has only one neighbouring segment and uses its plain normal, which cuts the
        // line off square.
        Vec2 dir = has_in && has_out ? miter(n_in, n_out) : (has_in ? n_in : n_out);
        const float hw = std::max(half_widths[i], 0.0f);
        // A width of 4 gives hw 2, a solid core out to 1.25 and a fringe ending at 2.75. For a
        // width of 0.75 the core shrinks to nothing and the alpha is halved.
        const float core = std::max(hw - kFeather * 0.5f, 0.0f);
        // Lines thinner than the fringe fade instead of shrinking below a pixel.
        const SDL_Color c = hw < kFeather * 0.5f ? scaled_alpha(colors[i], 2 * hw / kFeather) : colors[i];
        const int row = add(p + dir * (hw + kFeather * 0.5f), transparent(c));
        add(p + dir * core, c);
        add(p - dir * core, c);
        add(p - dir * (hw + kFeather * 0.5f), transparent(c));
        if (prev_row >= 0) {
            // Three quads join neighbouring rows: fringe, core, fringe.
            for (int k = 0; k < 3; ++k) quad(prev_row + k, prev_row + k + 1, row + k, row + k + 1);
        } else {
            first_row = row;
        }
        prev_row = row;
    }
    if (closed) {
        // Joins the last row to the first one's existing vertices, so the seam needs no extra row.
        for (int k = 0; k < 3; ++k) quad(prev_row + k, prev_row + k + 1, first_row + k, first_row + k + 1);
    }
}

void Mesh::stroke(std::span<const Vec2> points, float width, SDL_Color color, bool closed) {
    if (color.a == 0 || !(width > 0)) return;
    clean_points(points, scratch_, closed);
    // Sized after cleaning, because strip wants equal counts. If fewer than two points are left,
    // as for a line of zero length, strip draws nothing.
    widths_.assign(scratch_.size(), width * 0.5f);
    colors_.assign(scratch_.size(), color);
    strip(scratch_, widths_, colors_, closed);
}

void Mesh::ring(Vec2 center, float radius, float width, SDL_Color color) {
    if (!(radius > 0)) return;
    // The segment count follows the outer edge, where flat pieces would show most.
    circle_points(center, {radius, radius}, circle_segments(radius + width * 0.5f), 0, 2 * mathx::kPi, true);
    stroke(shape_, width, color, true);
}

void Mesh::arc(Vec2 center, float radius, float a0, float a1, float width, SDL_Color color) {
    const float sweep = a1 - a0;
    if (!(radius > 0) || !std::isfinite(sweep)) return;
    // Takes the arc's share of a full circle's segments: radius 16 with a sweep of 1.6 gives 24 *
    // 1.6 / 6.28, about 6.1, so 7.
    const int n =
        std::max(2, static_cast<int>(std::ceil(circle_segments(radius) * std::fabs(sweep) / (2 * mathx::kPi))));
    circle_points(center, {radius, radius}, n, a0, sweep, false);
    stroke(shape_, width, color, false);
}

void Mesh::line(Vec2 a, Vec2 b, float width, SDL_Color color) {
    const Vec2 pts[2] = {a, b};
    stroke(pts, width, color, false);
}

void Mesh::flush(SDL_Renderer* renderer) {
    if (!indices_.empty()) {
        // Set on each flush, because the direct interior fills leave blending off.
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        SDL_RenderGeometry(renderer, nullptr, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                           static_cast<int>(indices_.size()));
    }
    clear();
}

}  // namespace ragbrawl
