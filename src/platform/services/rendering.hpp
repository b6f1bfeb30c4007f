// Rendering components: sprites, trails, particle emitters and the orthographic camera.
// They hold what to draw; the app's scene_draw turns a scene into a DrawList for a backend.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/core/random.hpp"
#include "platform/core/runtime.hpp"
#include "platform/device/draw_list.hpp"

namespace ragbrawl {

class SpriteRenderer : public Component {
public:
    static constexpr const char* kTypeName = "SpriteRenderer";
    std::string sprite = "box";  // "box", "circle", "capsule", or an image file under assets/
    Color color;
    Vec2 size{1, 1};  // world units before the object's scale
    Vec2 offset;      // local
    std::int32_t order = 0;

    template <class V>
    void describe(V& v) {
        v.field("sprite", sprite);
        v.field("color", color);
        v.field("size", size);
        v.field("offset", offset);
        v.field("order", order);
    }
};

class TrailRenderer : public Component {
public:
    static constexpr const char* kTypeName = "TrailRenderer";
    static constexpr int kMaxPoints = 48;
    bool emitting = true;  // "on/off"
    float start_width = 0.2f;
    float time = 0.3f;  // seconds a point stays
    Color color{1, 0.85f, 0.2f, 0.8f};

    template <class V>
    void describe(V& v) {
        v.field("emitting", emitting);
        v.field("start_width", start_width);
        v.field("time", time);
        v.field("color", color);
    }

    // Visual state, advanced once per shown frame on scaled time (scene_draw's advance_effects).
    void advance(Vec2 head, float dt);
    void fill(DrawTrail& out) const;

private:
    struct Point {
        Vec2 pos;
        float age;
    };
    std::array<Point, kMaxPoints> points_{};
    int count_ = 0;
    float since_last_ = 0;
};

class ParticleSystem : public Component {
public:
    static constexpr const char* kTypeName = "ParticleSystem";
    static constexpr int kMaxParticles = 512;

    float start_speed = 0.2f;          // world units per second before the multiplier
    float start_speed_multiplier = 1;  // set by game code per emission
    float lifetime = 0.6f;
    float gravity = 1;  // multiples of the world gravity
    float size = 0.15f;
    float spread = 360;  // degrees of the emission cone, centred on up
    Color color{0.8f, 0.05f, 0.05f, 1};
    std::int32_t burst_count = 10;  // the single burst at time 0
    bool play_on_start = false;

    template <class V>
    void describe(V& v) {
        v.field("start_speed", start_speed);
        v.field("start_speed_multiplier", start_speed_multiplier);
        v.field("lifetime", lifetime);
        v.field("gravity", gravity);
        v.field("size", size);
        v.field("spread", spread);
        v.field("color", color);
        v.field("burst_count", burst_count);
        v.field("play_on_start", play_on_start);
        v.field("plays", plays);
        v.field("emitted", emitted);
    }

    // Replaces the burst list by one burst at time 0 of `count` particles, emitted once.
    void set_single_burst(std::int16_t count) { burst_count = count; }
    // Emits the burst at the object's current position.
    void play();
    void on_start() override {
        if (play_on_start) play();
    }

    // Counters that tests and dumps read.
    std::int32_t plays = 0;
    std::int32_t emitted = 0;

    // Visual state, advanced once per shown frame on scaled time (scene_draw's advance_effects);
    // uses its own generator so that drawing never changes the game's random draws.
    void advance(float dt, Vec2 world_gravity);
    void fill(std::vector<DrawParticle>& out) const;
    int live_particles() const { return live_; }

private:
    struct Particle {
        Vec2 pos, vel;
        float age, life;
    };
    std::array<Particle, kMaxParticles> parts_{};
    int live_ = 0;
    Rng visual_rng_{12345};
};

class Camera : public Component {
public:
    static constexpr const char* kTypeName = "Camera";
    float orthographic_size = 10;  // half the view height in world units
    Color background{0.08f, 0.09f, 0.12f, 1};
    // Moves the drawn view only (screen shake); the camera object stays where it is.
    Vec2 shake_offset;
    // Scales the drawn view's height only (a beat's zoom; below 1 closes in), never the size.
    float view_zoom = 1;

    template <class V>
    void describe(V& v) {
        v.field("orthographic_size", orthographic_size);
        v.field("background", background);
    }
};

}  // namespace ragbrawl
