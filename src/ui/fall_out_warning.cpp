/*
 * Measures the ground once at start, then checks each frame where the lead body is and where its
 * velocity will take it. The result, side_, switches the warning object and picks the light that
 * pulses. on_start must come first, since it finds the two ends and keeps the lights' own colours,
 * which light blends from and returns to. With no ground, no living player or no body, side_ stays
 * 0.
 */
#include "ui/fall_out_warning.hpp"

#include <algorithm>
#include <cmath>

namespace ragbrawl {

namespace {
constexpr Color kAlarm{1, 0.25f, 0.12f, 1};
}

bool Fall_Out_Warning::validate(std::string& error) const {
    // The condition is negated as a whole so that NaN is refused along with negative and infinite
    // values.
    if (!(margin >= 0 && lookahead >= 0 && std::isfinite(margin) && std::isfinite(lookahead)))
        error = "Fall_Out_Warning needs margin and lookahead of 0 or more, got " + std::to_string(margin) + " and " +
                std::to_string(lookahead);
    // The verdict is read off the message, so error has to be empty on entry.
    return error.empty();
}

void Fall_Out_Warning::on_start() {
    // The arena is whatever the active objects named "ground" span (an arena may have several,
    // its platforms too), so any arena the scene brings is measured; each end keeps its top.
    scene().for_each<Collider2D>([&](const Collider2D& c) {
        const GameObject& g = c.object();
        if (c.shape != Collider2D::Box || !g.active() || g.name() != "ground") return;
        const Vec3 p = g.position();
        const float sx = std::fabs(g.local_scale().x), sy = std::fabs(g.local_scale().y);
        // Offset and size are in the object's own units and are scaled here: at x 10 with no
        // offset, width 4 and scale 3, the box spans 4 to 16. The absolute scale keeps l on the
        // left for a mirrored object.
        const float l = p.x + (c.offset.x - c.size.x / 2) * sx, r = p.x + (c.offset.x + c.size.x / 2) * sx;
        const float top = p.y + (c.offset.y + c.size.y / 2) * sy;
        // Where floors share an end, the marker stands on the highest.
        if (!have_ground_ || l < left_) {
            left_ = l;
            top_L_ = top;
        } else if (l == left_) {
            top_L_ = std::max(top_L_, top);
        }
        if (!have_ground_ || r > right_) {
            right_ = r;
            top_R_ = top;
        } else if (r == right_) {
            top_R_ = std::max(top_R_, top);
        }
        have_ground_ = true;
    });
    // Ground without any width counts as none, which leaves the markers unmoved and the warning
    // off.
    have_ground_ = have_ground_ && right_ > left_;
    if (!have_ground_) log("Fall_Out_Warning: no active box collider on an object named \"ground\"; no edges to mark");
    if (GameObject* e = edge_L.get(); e && have_ground_) e->set_position({left_, top_L_, 0});
    if (GameObject* e = edge_R.get(); e && have_ground_) e->set_position({right_, top_R_, 0});
    if (const SpriteRenderer* s = light_L.get()) base_L_ = s->color;
    if (const SpriteRenderer* s = light_R.get()) base_R_ = s->color;
    if (GameObject* w = warning.get()) w->set_active(false);
}

void Fall_Out_Warning::on_frame() {
    side_ = 0;
    const Stats* stats = Stats_.get();
    const RigidBody2D* body = lead.get();
    if (have_ground_ && stats && !stats->dead() && body) {
        const Vec3 p = body->object().position();
        const float ahead = p.x + body->velocity().x * lookahead;
        // Past an end the warning holds whatever the direction; inside, the body must also be
        // moving outward. With the right end at 20, margin 4 and lookahead 0.8, a body at 12
        // moving at 6 is judged at 16.8, beyond 16, and warns.
        if (p.x < left_ || (ahead < left_ + margin && body->velocity().x < 0)) side_ = -1;
        if (p.x > right_ || (ahead > right_ - margin && body->velocity().x > 0)) side_ = 1;
    }
    // The clock restarts after each calm frame, so a new warning begins its pulse near the halfway
    // blend.
    clock_ = side_ != 0 ? clock_ + dt() : 0;
    if (GameObject* w = warning.get(); w && w->active() != (side_ != 0)) w->set_active(side_ != 0);
    light(light_L.get(), base_L_, side_ < 0);
    light(light_R.get(), base_R_, side_ > 0);
}

void Fall_Out_Warning::light(SpriteRenderer* s, Color base, bool on) {
    if (!s) return;
    // The sine is mapped to 0 to 1, giving a little over two pulses a second (14 / 2π); an unlit
    // side gets 0, its own colour.
    const float k = on ? 0.5f + 0.5f * mathx::sin(clock_ * 14.0f) : 0.0f;
    s->color = mathx::lerp(base, kAlarm, k);
}

}  // namespace ragbrawl
