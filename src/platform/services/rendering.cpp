/*
 * Steps trail points and burst particles through time and turns them into draw data. The advance()
 * methods change the state by dt, while the fill() methods only read it. A trail keeps its newest
 * point at index 0, with older ones after it. Particles have no lasting order: play() adds a burst
 * at the object's position, and advance() removes those whose age has reached their life.
 */
#include "platform/services/rendering.hpp"

#include <algorithm>
#include <cmath>

namespace ragbrawl {

// ---------------------------------------------------------------------------------------------
// Trails

void TrailRenderer::advance(Vec2 head, float dt) {
    for (int i = 0; i < count_; ++i) points_[static_cast<std::size_t>(i)].age += dt;
    while (count_ > 0 && points_[static_cast<std::size_t>(count_ - 1)].age > std::max(time, 0.0f)) --count_;
    if (!emitting || !(time > 0) || !(start_width > 0)) return;  // old points age out
    since_last_ += dt;
    // points_[0] is reset to the head on each emitting call, so this measures one call's movement;
    // slower motion gets its new point from the timer.
    const bool moved = count_ == 0 || (points_[0].pos - head).length() > 0.05f;
    if (moved || since_last_ > 0.05f) {
        const int keep = std::min(count_, kMaxPoints - 1);
        // Copies from the back so no point is overwritten before it has moved; a full trail loses
        // its oldest.
        for (int i = keep; i > 0; --i) points_[static_cast<std::size_t>(i)] = points_[static_cast<std::size_t>(i - 1)];
        count_ = keep + 1;
        since_last_ = 0;
    }
    points_[0] = {head, 0};
}

void TrailRenderer::fill(DrawTrail& out) const {
    out.points.clear();
    for (int i = 0; i < count_; ++i) out.points.push_back(points_[static_cast<std::size_t>(i)].pos);
    out.width = start_width;
    out.color = color;
}

// ---------------------------------------------------------------------------------------------
// Particles

void ParticleSystem::play() {
    ++plays;
    const int count = std::clamp<int>(burst_count, 0, kMaxParticles);
    emitted += count;
    // Storage is taken when the emitter first emits, whole, so later bursts never allocate: most
    // emitters (a figure carries a dozen) never emit at all. A restored copy holds only its live
    // particles and takes the rest of the budget here too.
    if (count > 0 && parts_.capacity() < static_cast<std::size_t>(kMaxParticles)) parts_.reserve(kMaxParticles);
    const Vec2 origin = object().position().xy();
    // A non-finite multiplier counts as zero, keeping NaN out of the velocities.
    const float speed = start_speed * (std::isfinite(start_speed_multiplier) ? start_speed_multiplier : 0.0f);
    // Half the cone to either side of +y: a spread of 60 gives angles from 60 to 120 degrees.
    const float half = mathx::deg_to_rad(std::clamp(spread, 0.0f, 360.0f)) * 0.5f;
    for (int i = 0; i < count; ++i) {
        Particle p;
        const float a = mathx::kPi * 0.5f + visual_rng_.range(-half, half);
        const float v = speed * visual_rng_.range(0.35f, 1.0f);
        float sa = 0, ca = 0;
        mathx::sincos(a, sa, ca);
        p.pos = origin;
        p.vel = {ca * v, sa * v};
        p.age = 0;
        p.life = lifetime * visual_rng_.range(0.6f, 1.0f);
        if (parts_.size() < static_cast<std::size_t>(kMaxParticles)) {
            parts_.push_back(p);
        } else {
            parts_[static_cast<std::size_t>(visual_rng_.index(kMaxParticles))] = p;  // replace a random old one
        }
    }
}

void ParticleSystem::advance(float dt, Vec2 world_gravity) {
    for (std::size_t i = 0; i < parts_.size();) {
        Particle& p = parts_[i];
        p.age += dt;
        if (p.age >= p.life) {
            // The last particle fills the gap, and i stays put so that it is stepped too.
            p = parts_.back();
            parts_.pop_back();
            continue;
        }
        p.vel += world_gravity * (gravity * dt);
        p.pos += p.vel * dt;
        ++i;
    }
}

void ParticleSystem::fill(std::vector<DrawParticle>& out) const {
    for (const Particle& p : parts_) {
        // A zero life counts as fully aged, avoiding a division by zero. At t = 0.5 size and alpha
        // are both at 75%; at t = 1 they are at half and zero.
        const float t = p.life > 0 ? p.age / p.life : 1;
        DrawParticle d;
        d.center = p.pos;
        d.size = size * (1.0f - 0.5f * t);
        d.color = color;
        d.color.a = color.a * (1.0f - t * t);
        out.push_back(d);
    }
}

}  // namespace ragbrawl
