#include "main/state_hash.hpp"

#include <bit>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/app/app.hpp"
#include "platform/core/random.hpp"
#include "platform/core/runtime.hpp"
#include "platform/core/scene_dump.hpp"
#include "platform/services/physics.hpp"

namespace ragbrawl {

namespace {

// FNV-1a over the bytes of fixed-width little-endian values: the same digest on every build.
class Digest {
public:
    void bytes(const void* data, std::size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i) h_ = (h_ ^ p[i]) * 0x100000001b3ULL;
    }
    void u64(std::uint64_t v) {
        unsigned char b[8];
        for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(v >> (8 * i));
        bytes(b, sizeof b);
    }
    void u32(std::uint32_t v) { u64(v); }
    // A NaN's payload may differ between machines; every NaN counts as one value.
    void f32(float v) { u32(std::isnan(v) ? 0x7fc00000u : std::bit_cast<std::uint32_t>(v)); }
    void f64(double v) { u64(std::isnan(v) ? 0x7ff8000000000000ULL : std::bit_cast<std::uint64_t>(v)); }
    void text(const std::string& s) {
        u64(s.size());
        bytes(s.data(), s.size());
    }
    void vec(Vec2 v) {
        f32(v.x);
        f32(v.y);
    }
    std::uint64_t value() const { return h_; }

private:
    std::uint64_t h_ = 0xcbf29ce484222325ULL;
};

// The dump's tree, by value and structure (numbers by their bits, not their printed form).
void add_json(Digest& d, const nlohmann::ordered_json& j) {
    d.u32(static_cast<std::uint32_t>(j.type()));
    switch (j.type()) {
        case nlohmann::ordered_json::value_t::object:
            d.u64(j.size());
            for (const auto& [key, value] : j.items()) {
                d.text(key);
                add_json(d, value);
            }
            break;
        case nlohmann::ordered_json::value_t::array:
            d.u64(j.size());
            for (const auto& value : j) add_json(d, value);
            break;
        case nlohmann::ordered_json::value_t::string:
            d.text(j.get_ref<const std::string&>());
            break;
        case nlohmann::ordered_json::value_t::boolean:
            d.u32(j.get<bool>() ? 1 : 0);
            break;
        case nlohmann::ordered_json::value_t::number_integer:
            d.u64(static_cast<std::uint64_t>(j.get<std::int64_t>()));
            break;
        case nlohmann::ordered_json::value_t::number_unsigned:
            d.u64(j.get<std::uint64_t>());
            break;
        case nlohmann::ordered_json::value_t::number_float:
            d.f64(j.get<double>());
            break;
        default:
            break;  // null, discarded, binary: the type says it all
    }
}

}  // namespace

std::uint64_t state_hash(App& app) {
    Digest d;
    d.u64(app.frame_count());
    d.u64(app.scene_loads());
    d.f32(app.time_scale());
    d.u32(static_cast<std::uint32_t>(app.pause_reason()));
    // Where the generator stands: the next draws of a copy.
    Rng rng = app.random();
    d.u32(static_cast<std::uint32_t>(rng.upto(0x7fffffff)));
    d.u32(static_cast<std::uint32_t>(rng.upto(0x7fffffff)));
    const Scene* scene = app.active_scene();
    if (!scene) return d.value();
    d.text(scene->name());
    d.u32(static_cast<std::uint32_t>(scene->build_index()));
    // Every body, in the scene's component order, from the physics world itself.
    scene->for_each<RigidBody2D>([&d](const RigidBody2D& body) {
        d.u32(body.has_body() ? 1 : 0);
        if (!body.has_body()) return;
        d.vec(body.position());
        d.f32(body.angle());
        d.vec(body.velocity());
        d.f32(body.angular_velocity());
    });
    add_json(d, dump_scene(*scene));
    return d.value();
}

std::string hash_text(std::uint64_t hash) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string s(16, '0');
    for (int i = 15; i >= 0; --i, hash >>= 4) s[static_cast<std::size_t>(i)] = kDigits[hash & 0xf];
    return s;
}

}  // namespace ragbrawl
