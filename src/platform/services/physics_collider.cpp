/*
 * Puts a collider's shape into the Box2D world as a fixture and takes it out again. attach
 * validates the fields, finds a body, builds the shape and creates the fixture; detach undoes
 * that, and creation, destruction and dormancy all go through this pair. The fixture sits either
 * on a RigidBody2D's body, whose mass then needs refreshing, or on a static body that this
 * collider owns and must destroy. Changing the enabled flag, the active state or the group keeps
 * the fixture and only has Box2D filter its contacts again.
 */
#include "platform/services/physics_collider.hpp"

#include <cmath>

#include "platform/services/physics_box2d.hpp"
#include "platform/services/physics_shapes.hpp"

namespace ragbrawl {

using mathx::finite;

bool Collider2D::effective() const { return enabled && object().active(); }

std::optional<Collider2D::Bounds> Collider2D::world_bounds() const {
    if (!fixture_) return std::nullopt;
    b2AABB box;
    // Computed from the shape at the body's current transform, so it does not depend on
    // broad-phase proxies, which a disabled body lacks.
    fixture_->GetShape()->ComputeAABB(&box, fixture_->GetBody()->GetTransform(), 0);
    return Bounds{from_b2(box.lowerBound), from_b2(box.upperBound)};
}

void Collider2D::set_enabled(bool on) {
    if (enabled == on) return;
    enabled = on;
    refilter();
}

void Collider2D::refilter() {
    if (!fixture_) return;
    Box2DAccess::work_on(physics_of(scene()));
    fixture_->Refilter();
    // A sleeping body would never find an overlap that is already there.
    if (!physics_of(scene()).locked()) fixture_->GetBody()->SetAwake(true);
}

void Collider2D::on_active_changed(bool) { refilter(); }

bool Collider2D::validate(std::string& error) const {
    // The caller's text closes the quote opened here: bad("size\": both sides ...") reads field
    // "size": both sides ...
    auto bad = [&](const std::string& why) {
        error = "field \"" + why;
        return false;
    };
    if (!(density >= 0) || !std::isfinite(density)) return bad("density\": must be a finite number >= 0");
    if (!std::isfinite(friction) || !std::isfinite(restitution)) return bad("friction\": must be finite");
    if (!finite(offset) || !std::isfinite(angle)) return bad("offset\": must be finite");
    switch (shape) {
        case Box:
        case Capsule:
            if (!(size.x > 0 && size.y > 0) || !finite(size)) return bad("size\": both sides must be finite and > 0");
            break;
        case Circle:
            if (!(radius > 0) || !std::isfinite(radius)) return bad("radius\": must be finite and > 0");
            break;
        case Polygon: {
            if (points_flat.size() % 2) return bad("points\": needs x, y pairs");
            std::vector<Vec2> pts;
            for (std::size_t i = 0; i + 1 < points_flat.size(); i += 2)
                pts.push_back({points_flat[i], points_flat[i + 1]});
            std::string why;
            if (!polygon_ok(pts, why)) return bad("points\": " + why);
            break;
        }
        default:
            return bad("shape\": unknown shape");
    }
    return true;
}

b2Body* Collider2D::find_or_make_body(PhysicsWorld& pw) {
    GameObject& o = object();
    body_ = o.get_in_parent<RigidBody2D>();
    if (body_ && body_->ensure_body()) return Box2DAccess::body(*body_);
    // Forgets a body that was found but could not be built, so attach does not refresh the mass of
    // a body the fixture is not on.
    body_ = nullptr;
    const Vec3 p = o.position();
    if (!finite(p.xy())) return nullptr;
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position = {p.x, p.y};
    def.angle = o.rotation();
    own_static_body_ = Box2DAccess::world(pw).CreateBody(&def);
    return own_static_body_;
}

void Collider2D::set_group(std::int16_t group) {
    if (group_ == group) return;
    group_ = group;
    refilter();
}

void Collider2D::set_dormant(bool on) {
    // Refused before the flag changes, so dormant() still matches the world and the call can be
    // repeated after the step.
    if (dormant_ == on || physics_of(scene()).locked()) return;
    // Set before the calls below, because attach does nothing while the flag is on.
    dormant_ = on;
    if (on)
        detach();
    else
        attach();
}

// An existing fixture makes this a no-op, so a collider never gets two. A failure leaves fixture_
// null, and a later call starts again from validation.
void Collider2D::attach() {
    if (fixture_ || dormant_) return;
    std::string error;
    if (!validate(error)) {
        log("physics: collider on \"" + object().path() + "\" not built: " + error);
        return;
    }
    PhysicsWorld& pw = physics_of(scene());
    if (pw.locked() || pw.tearing_down()) return;
    ignored_.reserve(32);  // a figure pairs each collider with its ~20 others when it starts
    b2Body* b = find_or_make_body(pw);
    if (!b) return;
    BodyShape built;
    if (!build_body_shape(*this, *b, built)) {
        const Vec3 scale = object().lossy_scale();
        log("physics: collider on \"" + object().path() +
            "\" not built: its shape is degenerate or too large at scale (" + std::to_string(scale.x) + ", " +
            std::to_string(scale.y) + ")");
        // This static body was made only for the fixture and would otherwise stay in the world
        // empty.
        if (own_static_body_) Box2DAccess::world(pw).DestroyBody(own_static_body_);
        own_static_body_ = nullptr;
        body_ = nullptr;
        return;
    }
    b2FixtureDef fd;
    // Box2D clones the shape, so the local only has to last until CreateFixture returns.
    fd.shape = &built.shape();
    fd.density = density * built.density_scale;
    fd.friction = friction;
    fd.restitution = restitution;
    fd.isSensor = is_trigger;
    fd.userData.pointer = reinterpret_cast<std::uintptr_t>(this);
    Box2DAccess::work_on(pw);
    fixture_ = b->CreateFixture(&fd);
    // A new fixture with density makes Box2D recompute the body's mass data, wiping a set mass or
    // centre. With zero density it leaves them alone.
    if (body_ && fd.density > 0) body_->refresh_mass();
    if (!effective()) refilter();
}

void Collider2D::on_destroy() { detach(); }

void Collider2D::detach() {
    PhysicsWorld& pw = physics_of(scene());
    if (!pw.tearing_down()) {
        // A fixture on the collider's own static body goes when that body is destroyed below; only
        // one on a RigidBody2D's body is removed by itself.
        if (fixture_ && fixture_->GetBody() != own_static_body_) {
            b2Body* b = fixture_->GetBody();
            b->DestroyFixture(fixture_);
            // Box2D recomputes the mass data whenever a fixture goes, dropping a body's own mass
            // and centre, even for a fixture without density.
            if (RigidBody2D* rb = body_) rb->refresh_mass();
        }
        if (own_static_body_) Box2DAccess::world(pw).DestroyBody(own_static_body_);
    }
    fixture_ = nullptr;
    own_static_body_ = nullptr;
}

}  // namespace ragbrawl
