// Box2D's settings for this project (B2_USER_SETTINGS, in both builds): the stock tuning and
// user-data types, allocation through the hook of box2d_memory.hpp so a caller can keep a
// world's memory in a pool of its own, and the trigonometry of core/math.hpp, which gives the
// same bits in every build (cmake/box2d-trig.patch makes Box2D use it).
#pragma once

#include <cstdarg>
#include <cstdint>

#include "platform/core/math.hpp"

#include <box2d/b2_types.h>
#include <box2d/b2_api.h>

#define b2_lengthUnitsPerMeter 1.0f
#define b2_maxPolygonVertices 8

// Bodies, fixtures and joints carry a pointer-sized value, as in the stock settings.
struct B2_API b2BodyUserData {
    uintptr_t pointer = 0;
};
struct B2_API b2FixtureUserData {
    uintptr_t pointer = 0;
};
struct B2_API b2JointUserData {
    uintptr_t pointer = 0;
};

// Defined by Box2D (b2_settings.cpp): malloc, free and vprintf.
B2_API void* b2Alloc_Default(int32 size);
B2_API void b2Free_Default(void* mem);
B2_API void b2Log_Default(const char* string, va_list args);

// Through the hook set with ragbrawl::set_box2d_memory (box2d_memory.cpp).
B2_API void* b2Alloc(int32 size);
B2_API void b2Free(void* mem);

inline void b2SinCos(float angle, float& s, float& c) { ragbrawl::mathx::sincos(angle, s, c); }
inline float b2Atan2(float y, float x) { return ragbrawl::mathx::atan2(y, x); }

inline void b2Log(const char* string, ...) {
    va_list args;
    va_start(args, string);
    b2Log_Default(string, args);
    va_end(args);
}
