/*
 * Turns a collider into the Box2D polygon or circle that stands for it in its body's frame,
 * refusing geometry Box2D could not take. There are two gates: polygon_ok judges raw points and
 * explains a refusal in words, while build_body_shape judges the points after the object's
 * transform and only answers yes or no. Both rest on the same hull and area helpers. No state is
 * kept between calls.
 */
#include "platform/services/physics_shapes.hpp"

#include <algorithm>
#include <cmath>

namespace ragbrawl {

namespace {

// Positive when o, a, b turn counter-clockwise, zero when they lie on one line.
float cross(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Convex hull (monotone chain).
std::vector<Vec2> convex_hull(std::vector<Vec2> p) {
    // The chain needs points from left to right, ties by y. A NaN would break this ordering, so
    // both callers refuse non-finite points first.
    std::sort(p.begin(), p.end(), [](Vec2 a, Vec2 b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    if (p.size() < 3) return p;
    std::vector<Vec2> h(2 * p.size());
    std::size_t k = 0;
    // Lower side first. The <= 0 also drops points in the middle of an edge: of (0,0), (1,0),
    // (2,0), the middle one goes.
    for (std::size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
        h[k++] = p[i];
    }
    // The upper side runs back from right to left; t stops it from popping the finished lower
    // side.
    for (std::size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross(h[k - 2], h[k - 1], p[i - 1]) <= 0) --k;
        h[k++] = p[i - 1];
    }
    // The walk ends on the point it started from, so the last entry is a duplicate.
    h.resize(k - 1);
    return h;
}

float polygon_area(const std::vector<Vec2>& h) {
    float a = 0;
    for (std::size_t i = 0; i < h.size(); ++i) {
        const Vec2 p = h[i], q = h[(i + 1) % h.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return std::fabs(a) * 0.5f;
}

// Points are checked in the body's frame, after the object's scale: Box2D welds points closer
// than half its linear slop and needs a hull with area.
constexpr float kMaxExtent = 1e6f;
bool body_points_ok(const b2Vec2* pts, int n) {
    std::vector<Vec2> v;
    for (int i = 0; i < n; ++i) {
        if (!std::isfinite(pts[i].x) || !std::isfinite(pts[i].y)) return false;
        if (std::fabs(pts[i].x) > kMaxExtent || std::fabs(pts[i].y) > kMaxExtent) return false;
        v.push_back({pts[i].x, pts[i].y});
    }
    // Points this close would be merged by Box2D, which could leave too few for a polygon.
    const float weld = 0.5f * b2_linearSlop;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if ((v[static_cast<std::size_t>(i)] - v[static_cast<std::size_t>(j)]).length() <= weld) return false;
    const std::vector<Vec2> hull = convex_hull(v);
    return hull.size() >= 3 && polygon_area(hull) > 1e-6f;
}

}  // namespace

bool polygon_ok(const std::vector<Vec2>& pts, std::string& why) {
    if (pts.size() < 3 || pts.size() > static_cast<std::size_t>(b2_maxPolygonVertices)) {
        why = "a polygon needs 3 to " + std::to_string(b2_maxPolygonVertices) + " points";
        return false;
    }
    for (Vec2 p : pts)
        if (!mathx::finite(p)) {
            why = "polygon points must be finite";
            return false;
        }
    // Eight times the distance body_points_ok refuses, which leaves room for an object scaled
    // down.
    for (std::size_t i = 0; i < pts.size(); ++i)
        for (std::size_t j = i + 1; j < pts.size(); ++j)
            if ((pts[i] - pts[j]).length() < 4 * b2_linearSlop) {
                why = "polygon points are too close together";
                return false;
            }
    const std::vector<Vec2> hull = convex_hull(pts);
    // A dented or mid-edge point is missing from the hull, so a differing count means the input
    // was not strictly convex.
    if (hull.size() != pts.size() || polygon_area(hull) < 1e-4f) {
        why = "polygon points must form a convex shape with some area";
        return false;
    }
    return true;
}

// Expects a fresh `out`: is_circle and density_scale are written only by the shapes that need
// them. After false, `out` may be partly filled.
bool build_body_shape(const Collider2D& c, const b2Body& body, BodyShape& out) {
    const GameObject& o = c.object();
    const Vec3 scale = o.lossy_scale();
    const float sx = std::fabs(scale.x), sy = std::fabs(scale.y);
    const float smax = std::max(sx, sy);
    auto to_body = [&](Vec2 local) { return body.GetLocalPoint(to_b2(o.transform_point(local))); };
    const float rad = mathx::deg_to_rad(c.angle);
    auto rot = [&](Vec2 v) {
        const float cs = mathx::cos(rad), sn = mathx::sin(rad);
        return Vec2{v.x * cs - v.y * sn, v.x * sn + v.y * cs};
    };
    const Vec2 offset = c.offset;
    switch (c.shape) {
        case Collider2D::Box: {
            const Vec2 h = c.size * 0.5f;
            b2Vec2 pts[4] = {to_body(offset + rot({-h.x, -h.y})), to_body(offset + rot({h.x, -h.y})),
                             to_body(offset + rot({h.x, h.y})), to_body(offset + rot({-h.x, h.y}))};
            if (!body_points_ok(pts, 4)) return false;
            out.polygon.Set(pts, 4);
            return true;
        }
        case Collider2D::Circle: {
            // A circle cannot become an ellipse, so the larger scale wins: radius 0.5 at scale (2,
            // 1) gives 1.
            out.circle.m_p = to_body(offset);
            out.circle.m_radius = std::max(c.radius * smax, 0.005f);
            out.is_circle = true;
            return out.circle.m_p.IsValid() && std::isfinite(out.circle.m_radius) && out.circle.m_radius < kMaxExtent &&
                   std::fabs(out.circle.m_p.x) < kMaxExtent && std::fabs(out.circle.m_p.y) < kMaxExtent;
        }
        case Collider2D::Capsule: {
            // A thin core box with a rounded skin: the polygon radius makes the capsule ends.
            const float r = c.size.x * 0.5f;
            // Half the straight part between the round ends: size 1 by 3 gives r 0.5 and core 1.
            // The floor keeps a box with area when the capsule is no taller than wide.
            const float core = std::max(c.size.y * 0.5f - r, 0.01f);
            const float thin = std::max(0.02f * r, 0.005f);
            b2Vec2 pts[4] = {to_body(offset + rot({-thin, -core})), to_body(offset + rot({thin, -core})),
                             to_body(offset + rot({thin, core})), to_body(offset + rot({-thin, core}))};
            // Written as !(x > 0) so that a NaN radius fails too.
            if (!body_points_ok(pts, 4) || !(r * sx > 0) || !(r * sx < kMaxExtent)) return false;
            out.polygon.Set(pts, 4);
            out.polygon.m_radius = r * sx;
            const float box_area = (2 * thin * sx) * (2 * core * sy);
            const float capsule_area = (c.size.x * sx) * (2 * core * sy) + mathx::kPi * r * r * sx * sx;
            // Box2D computes polygon mass from the vertices, without the radius. For size 1 by 3
            // at scale 1 the areas are about 2.785 and 0.04, a factor near 70.
            out.density_scale = box_area > 0 ? capsule_area / box_area : 1;
            return true;
        }
        case Collider2D::Polygon: {
            b2Vec2 pts[b2_maxPolygonVertices];
            int n = 0;
            // Coordinates come in x, y pairs; an odd last number and points beyond Box2D's limit
            // are ignored.
            for (std::size_t i = 0; i + 1 < c.points_flat.size() && n < b2_maxPolygonVertices; i += 2)
                pts[n++] = to_body(offset + rot({c.points_flat[i], c.points_flat[i + 1]}));
            if (!body_points_ok(pts, n)) return false;
            out.polygon.Set(pts, n);
            return true;
        }
        default:
            return false;
    }
}

}  // namespace ragbrawl
