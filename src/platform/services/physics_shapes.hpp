// Collider shapes in Box2D's terms. Box2D aborts on a degenerate polygon and misbehaves on huge
// or non-finite extents, so shapes are checked before it sees them.
#pragma once

#include <string>
#include <vector>

#include "platform/services/physics_box2d.hpp"

namespace ragbrawl {

// Points usable as a Box2D polygon: 3..8 distinct hull points with some area. `why` says what
// is wrong otherwise.
bool polygon_ok(const std::vector<Vec2>& pts, std::string& why);

// A collider's shape in its body's frame, with the object's scale at the time it was built.
struct BodyShape {
    b2PolygonShape polygon;
    b2CircleShape circle;
    bool is_circle = false;
    float density_scale = 1;  // a capsule's area over its core box's: the same mass as drawn
    const b2Shape& shape() const { return is_circle ? static_cast<const b2Shape&>(circle) : polygon; }
};

// False when the shape is degenerate or too large at the object's scale.
bool build_body_shape(const Collider2D& c, const b2Body& body, BodyShape& out);

}  // namespace ragbrawl
