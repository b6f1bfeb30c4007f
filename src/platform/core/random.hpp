// The one seeded random generator of a run. Draw rules: a float in [a, b] is uniform with both
// ends possible; an integer from 0 to n is uniform over the whole numbers 0 ... n.
#pragma once

#include <cstdint>
#include <random>

namespace ragbrawl {

// The draws over any engine of 32-bit outputs.
template <class Engine>
class BasicRng {
public:
    explicit BasicRng(std::uint32_t seed = 1) : gen_(seed) {}
    void reseed(std::uint32_t seed) { gen_.seed(seed); }

    // Uniform in [a, b], both ends reachable (24-bit resolution).
    float range(float a, float b) {
        const std::uint32_t bits = static_cast<std::uint32_t>(gen_()) >> 8;  // 0 .. 2^24-1
        const double u = static_cast<double>(bits) / static_cast<double>((1u << 24) - 1);
        return static_cast<float>(a + (static_cast<double>(b) - a) * u);
    }
    // Uniform over 0 ... n (n >= 0); n < 0 gives 0.
    int upto(int n) {
        if (n <= 0) return 0;
        const std::uint32_t span = static_cast<std::uint32_t>(n) + 1u;
        // Rejection sampling keeps every value equally likely.
        const std::uint32_t limit = UINT32_MAX - (UINT32_MAX % span);
        std::uint32_t r;
        do {
            r = static_cast<std::uint32_t>(gen_());
        } while (r >= limit);
        return static_cast<int>(r % span);
    }
    // Uniform over 0 ... n-1 (an index into n items).
    int index(int n) { return n <= 1 ? 0 : upto(n - 1); }

private:
    Engine gen_;
};

class Rng : public BasicRng<std::mt19937> {
public:
    using BasicRng::BasicRng;
};

// For what only shows (particles): four bytes of state instead of the game generator's five
// thousand, so the many effects of a scene cost a snapshot little. Not for game rules.
class EffectRng : public BasicRng<std::linear_congruential_engine<std::uint32_t, 1664525u, 1013904223u, 0u>> {
public:
    using BasicRng::BasicRng;
};

}  // namespace ragbrawl
