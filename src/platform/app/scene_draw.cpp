/*
 * Turns a scene into what a backend paints in one frame. advance_effects moves trails and
 * particles on by the frame's time; collect_draw_list then clears the draw list and fills it with
 * the camera's view, the sorted sprites, trails, particles and UI. Both walk the components
 * through each_shown and take positions from render_pose, so a trail follows the same interpolated
 * position its object's sprite is drawn at. Collecting without advancing first shows trails and
 * particles where the last advance left them.
 */
#include "platform/app/scene_draw.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/services/physics.hpp"
#include "platform/services/rendering.hpp"
#include "platform/services/ui.hpp"

namespace ragbrawl {

namespace {

struct Pose2 {
    Vec2 pos;
    float rot = 0;
    Vec2 scale{1, 1};
};

using mathx::rotate;

// World pose for drawing: bodies between their last two physics states, the rest by hierarchy.
Pose2 render_pose(const GameObject& o, float alpha) {
    const Vec3 ls = o.local_scale();
    const GameObject* parent = o.parent();
    Pose2 pp = parent ? render_pose(*parent, alpha) : Pose2{};
    // The body's own world position and angle win over the parent's, so a child with a simulated
    // body does not ride along with its parent; only its scale still comes from the hierarchy.
    if (const RigidBody2D* rb = o.get<RigidBody2D>(); rb && rb->has_body() && rb->body_type != RigidBody2D::Static) {
        Pose2 p;
        p.pos = mathx::lerp(rb->previous_position(), rb->position(), alpha);
        p.rot = rb->previous_angle() + (rb->angle() - rb->previous_angle()) * mathx::clamp01(alpha);
        p.scale = {pp.scale.x * ls.x, pp.scale.y * ls.y};
        return p;
    }
    const Vec3 lp = o.local_position();
    Pose2 p;
    // Scale applies before rotation: local (1, 0) under a parent scaled by 2 and turned by 180
    // degrees lands at the parent's position plus (-2, 0).
    p.pos = pp.pos + rotate({lp.x * pp.scale.x, lp.y * pp.scale.y}, pp.rot);
    p.rot = pp.rot + o.local_rotation();
    p.scale = {pp.scale.x * ls.x, pp.scale.y * ls.y};
    return p;
}

// No simulated body on the object or above it.
bool fixed_in_world(const GameObject& o) {
    for (const GameObject* p = &o; p; p = p->parent())
        if (const RigidBody2D* rb = p->get<RigidBody2D>(); rb && rb->body_type != RigidBody2D::Static) return false;
    return true;
}

SpriteShape shape_of(const std::string& sprite) {
    if (sprite == "box") return SpriteShape::Box;
    if (sprite == "circle") return SpriteShape::Circle;
    if (sprite == "capsule") return SpriteShape::Capsule;
    return SpriteShape::Image;
}

// The shown components of one class: alive, on an active object, in creation order.
template <class T, class F>
void each_shown(Scene& scene, F&& f) {
    for (SlotId id : scene.components_of<T>()) {
        auto* c = static_cast<T*>(scene.component_at(id));
        if (c && c->alive() && c->object().active()) f(*c);
    }
}

}  // namespace

void advance_effects(Scene& scene, float alpha, float dt) {
    each_shown<TrailRenderer>(scene, [&](TrailRenderer& tr) { tr.advance(render_pose(tr.object(), alpha).pos, dt); });
    const Vec2 gravity = physics_of(scene).gravity();
    each_shown<ParticleSystem>(scene, [&](ParticleSystem& ps) { ps.advance(dt, gravity); });
}

void collect_draw_list(Scene& scene, float alpha, const ScreenMetrics& screen, DrawList& out) {
    out.clear();
    out.screen = screen;
    bool have_camera = false;  // the first one shown sets the view
    each_shown<Camera>(scene, [&](const Camera& cam) {
        // exchange returns the old value: false for the first camera, which carries on, and true
        // for later ones, which return here.
        if (std::exchange(have_camera, true)) return;
        out.view_center = render_pose(cam.object(), alpha).pos + cam.shake_offset;
        out.view_half_height = cam.orthographic_size * cam.view_zoom;
        out.background = cam.background;
    });
    each_shown<SpriteRenderer>(scene, [&](const SpriteRenderer& sr) {
        const GameObject& o = sr.object();
        const Pose2 p = render_pose(o, alpha);
        DrawSprite s;
        s.shape = shape_of(sr.sprite);
        if (s.shape == SpriteShape::Image) s.image = sr.sprite;
        s.center = p.pos + rotate({sr.offset.x * p.scale.x, sr.offset.y * p.scale.y}, p.rot);
        s.angle = p.rot;
        // A mirrored object has a negative scale. Its drawn size stays positive, so a width of 2
        // at scale -1 is still 2, while the offset above does flip.
        s.size = {sr.size.x * std::fabs(p.scale.x), sr.size.y * std::fabs(p.scale.y)};
        s.color = sr.color;
        s.order = sr.order;
        s.fixed = fixed_in_world(o);
        out.sprites.push_back(std::move(s));
    });
    // The sort is stable, so sprites of equal order stay in the order they were collected.
    std::stable_sort(out.sprites.begin(), out.sprites.end(),
                     [](const DrawSprite& a, const DrawSprite& b) { return a.order < b.order; });
    each_shown<TrailRenderer>(scene, [&](const TrailRenderer& tr) {
        DrawTrail t;
        tr.fill(t);
        // A single point makes no line, so a trail that has just started is left out.
        if (t.points.size() >= 2) out.trails.push_back(std::move(t));
    });
    each_shown<ParticleSystem>(scene, [&](const ParticleSystem& ps) { ps.fill(out.particles); });
    collect_ui(scene, screen, out);
}

}  // namespace ragbrawl
