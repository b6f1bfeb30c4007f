// Small value types shared by the runtime and the game: vectors and colours.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace ragbrawl {

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    Vec2& operator+=(Vec2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vec2& operator-=(Vec2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr bool operator==(const Vec2&) const = default;
    float length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr Vec3(Vec2 v, float z_ = 0) : x(v.x), y(v.y), z(z_) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr bool operator==(const Vec3&) const = default;
    constexpr Vec2 xy() const { return {x, y}; }
    float length() const { return std::sqrt(x * x + y * y + z * z); }
};

// Sprite colour: four floats in 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color&) const = default;
};

// UI colour: 8-bit RGBA.
struct Color32 {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr bool operator==(const Color32&) const = default;
};

namespace mathx {

inline float clamp01(float t) { return t < 0 ? 0.0f : (t > 1 ? 1.0f : t); }

// Linear interpolation always clamps its fraction to 0..1.
inline float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
inline Vec2 lerp(Vec2 a, Vec2 b, float t) {
    t = clamp01(t);
    return a + (b - a) * t;
}
inline Vec3 lerp(Vec3 a, Vec3 b, float t) {
    t = clamp01(t);
    return a + (b - a) * t;
}
inline Color lerp(Color a, Color b, float t) {
    t = clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// A vector of length 0.00001 or less normalises to zero.
inline constexpr float kNormaliseEpsilon = 0.00001f;
inline Vec2 normalized(Vec2 v) {
    float len = v.length();
    return len > kNormaliseEpsilon ? v / len : Vec2{};
}
inline Vec3 normalized(Vec3 v) {
    float len = v.length();
    return len > kNormaliseEpsilon ? v / len : Vec3{};
}

// Sine, cosine and arc tangent from plain double arithmetic, rounded to float once: the same bits
// in every build (the C libraries' own round differently, so the desktop and the browser would
// drift apart), given no floating-point contraction (-ffp-contract=off). Box2D's rotations use
// them too (box2d/b2_user_settings.h). Within an ulp of the true value; the argument is reduced
// with pi/2 in two parts, exact up to |a| = 2^20, and larger ones modulo 2pi first (fmod is exact).
namespace trig_detail {

inline constexpr double kInvPio2 = 6.36619772367581382433e-01;
inline constexpr double kPio2Hi = 1.57079632673412561417e+00;  // the first 33 bits of pi/2
inline constexpr double kPio2Lo = 6.07710050650619224932e-11;  // pi/2 - kPio2Hi
inline constexpr double kTwoPi = 6.28318530717958647692e+00;
inline constexpr double kPio2 = 1.57079632679489661923e+00;
inline constexpr double kPi = 3.14159265358979323846e+00;

// Polynomials on |x| <= pi/4 (the classic minimax coefficients).
inline double sin_kernel(double x) {
    const double z = x * x;
    return x + x * z *
                   (-1.66666666666666324348e-01 +
                    z * (8.33333333332248946124e-03 +
                         z * (-1.98412698298579493134e-04 +
                              z * (2.75573137070700676789e-06 +
                                   z * (-2.50507602534068634195e-08 + z * 1.58969099521155010221e-10)))));
}
inline double cos_kernel(double x) {
    const double z = x * x;
    return 1.0 - 0.5 * z +
           z * z *
               (4.16666666666666019037e-02 +
                z * (-1.38888888888741095749e-03 +
                     z * (2.48015872894767294178e-05 +
                          z * (-2.75573143513906633035e-07 +
                               z * (2.08757232129817482790e-09 + z * -1.13596475577881948265e-11)))));
}

// x = k * pi/2 + r with |r| <= pi/4 (a hair more at the edges); returns k mod 4.
inline int reduce(double x, double& r) {
    if (!(std::fabs(x) < 1048576.0)) x = std::fmod(x, kTwoPi);
    const double k = std::floor(x * kInvPio2 + 0.5);
    r = (x - k * kPio2Hi) - k * kPio2Lo;
    return static_cast<int>(static_cast<long long>(k) & 3);
}

// atan(x) for x >= 0 (infinity included), in five intervals around atan(0.5), atan(1), atan(1.5).
inline double atan_nonnegative(double x) {
    static constexpr double kHi[] = {4.63647609000806093515e-01, 7.85398163397448278999e-01, 9.82793723247329054082e-01,
                                     1.57079632679489655800e+00};
    static constexpr double kLo[] = {2.26987774529616870924e-17, 3.06161699786838301793e-17, 1.39033110312309984516e-17,
                                     6.12323399573676603587e-17};
    int id;
    if (x < 0.4375) {
        id = -1;
    } else if (x < 0.6875) {
        id = 0;
        x = (2.0 * x - 1.0) / (2.0 + x);
    } else if (x < 1.1875) {
        id = 1;
        x = (x - 1.0) / (x + 1.0);
    } else if (x < 2.4375) {
        id = 2;
        x = (x - 1.5) / (1.0 + 1.5 * x);
    } else {
        id = 3;
        x = -1.0 / x;
    }
    const double z = x * x, w = z * z;
    const double s1 = z * (3.33333333333329318027e-01 +
                           w * (1.42857142725034663711e-01 +
                                w * (9.09088713343650656196e-02 +
                                     w * (6.66107313738753120669e-02 +
                                          w * (4.97687799461593236017e-02 + w * 1.62858201153657823623e-02)))));
    const double s2 =
        w *
        (-1.99999999998764832476e-01 +
         w * (-1.11111104054623557880e-01 +
              w * (-7.69187620504482999495e-02 + w * (-5.83357013379057348645e-02 + w * -3.65315727442169155270e-02))));
    if (id < 0) return x - x * (s1 + s2);
    return kHi[id] - ((x * (s1 + s2) - kLo[id]) - x);
}

}  // namespace trig_detail

inline float sin(float a) {
    if (!std::isfinite(a)) return a - a;  // NaN, as the C library gives
    if (a == 0) return a;                 // keeps the sign of zero
    double r = 0;
    switch (trig_detail::reduce(a, r)) {
        case 0:
            return static_cast<float>(trig_detail::sin_kernel(r));
        case 1:
            return static_cast<float>(trig_detail::cos_kernel(r));
        case 2:
            return static_cast<float>(-trig_detail::sin_kernel(r));
        default:
            return static_cast<float>(-trig_detail::cos_kernel(r));
    }
}

inline float cos(float a) {
    if (!std::isfinite(a)) return a - a;
    double r = 0;
    switch (trig_detail::reduce(a, r)) {
        case 0:
            return static_cast<float>(trig_detail::cos_kernel(r));
        case 1:
            return static_cast<float>(-trig_detail::sin_kernel(r));
        case 2:
            return static_cast<float>(-trig_detail::cos_kernel(r));
        default:
            return static_cast<float>(trig_detail::sin_kernel(r));
    }
}

// The angle of (x, y) in -pi..pi, with the C library's signs for zeros and infinities.
inline float atan2(float y, float x) {
    if (std::isnan(x) || std::isnan(y)) return x + y;
    const double ax = std::fabs(static_cast<double>(x)), ay = std::fabs(static_cast<double>(y));
    double t;
    if (ay == 0) {
        t = 0;
    } else if (std::isinf(ax) && std::isinf(ay)) {
        t = trig_detail::kPio2 / 2;
    } else if (ay <= ax) {
        t = trig_detail::atan_nonnegative(ay / ax);
    } else {
        t = trig_detail::kPio2 - trig_detail::atan_nonnegative(ax / ay);
    }
    if (std::signbit(x)) t = trig_detail::kPi - t;
    return static_cast<float>(std::copysign(t, static_cast<double>(y)));
}

// Counter-clockwise rotation by `a` radians; unrotated frames (most parents) skip the trig.
inline Vec2 rotate(Vec2 v, float a) {
    if (a == 0) return v;
    const float c = mathx::cos(a), s = mathx::sin(a);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

inline bool finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
inline bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float deg_to_rad(float d) { return d * kPi / 180.0f; }
inline constexpr float rad_to_deg(float r) { return r * 180.0f / kPi; }

}  // namespace mathx

}  // namespace ragbrawl
