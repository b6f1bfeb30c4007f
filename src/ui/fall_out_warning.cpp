#include "ui/fall_out_warning.hpp"

#include <algorithm>
#include <cmath>

namespace ragbrawl {

namespace {
constexpr Color kAlarm{1, 0.25f, 0.12f, 1};
}

bool Fall_Out_Warning::validate(std::string& error) const {
    if (!(margin >= 0 && lookahead >= 0 && std::isfinite(margin) && std::isfinite(lookahead)))
        error = "Fall_Out_Warning needs margin and lookahead of 0 or more, got " + std::to_string(margin) + " and " +
                std::to_string(lookahead);
    return error.empty();
}

void Fall_Out_Warning::on_start() {
    // The arena is whatever the ground's box spans, so any arena the scene brings is measured.
    if (const GameObject* ground = scene().find("ground")) {
        if (const Collider2D* c = ground->get<Collider2D>(); c && c->shape == Collider2D::Box) {
            const Vec3 p = ground->position();
            const float scale = std::fabs(ground->local_scale().x);
            left_ = p.x + (c->offset.x - c->size.x / 2) * scale;
            right_ = p.x + (c->offset.x + c->size.x / 2) * scale;
            top_ = p.y + (c->offset.y + c->size.y / 2) * std::fabs(ground->local_scale().y);
            have_ground_ = right_ > left_;
        }
    }
    if (!have_ground_) log("Fall_Out_Warning: no box collider on an object named \"ground\"; no edges to mark");
    if (GameObject* e = edge_L.get(); e && have_ground_) e->set_position({left_, top_, 0});
    if (GameObject* e = edge_R.get(); e && have_ground_) e->set_position({right_, top_, 0});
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
        if (p.x < left_ || (ahead < left_ + margin && body->velocity().x < 0)) side_ = -1;
        if (p.x > right_ || (ahead > right_ - margin && body->velocity().x > 0)) side_ = 1;
    }
    clock_ = side_ != 0 ? clock_ + dt() : 0;
    if (GameObject* w = warning.get(); w && w->active() != (side_ != 0)) w->set_active(side_ != 0);
    light(light_L.get(), base_L_, side_ < 0);
    light(light_R.get(), base_R_, side_ > 0);
}

void Fall_Out_Warning::light(SpriteRenderer* s, Color base, bool on) {
    if (!s) return;
    const float k = on ? 0.5f + 0.5f * std::sin(clock_ * 14.0f) : 0.0f;
    s->color = mathx::lerp(base, kAlarm, k);
}

}  // namespace ragbrawl
