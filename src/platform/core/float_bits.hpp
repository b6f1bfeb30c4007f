// A float's bits and back, for byte formats that must read the same in every build.
// (memcpy: the browser build's library has no std::bit_cast.)
#pragma once

#include <cstdint>
#include <cstring>

namespace ragbrawl {

inline std::uint32_t float_bits(float v) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

inline float bits_float(std::uint32_t bits) {
    float v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

}  // namespace ragbrawl
