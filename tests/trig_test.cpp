// The simulation's own sine, cosine and arc tangent (core/math.hpp): within an ulp of the true
// value everywhere the game and Box2D use them, and the C library's answers at zeros,
// infinities and NaN.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/core/math.hpp"

using namespace ragbrawl;

namespace {

// Distance in float ulps between a float result and the exact (double) value.
double ulps(float got, double exact) {
    const float near = static_cast<float>(exact);
    const double ulp = std::nextafter(std::fabs(near), std::numeric_limits<float>::infinity()) - std::fabs(near);
    return std::fabs(static_cast<double>(got) - exact) / ulp;
}

const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

}  // namespace

TEST(Trig, SineAndCosineAreWithinAnUlpOverTheAnglesBodiesTurnThrough) {
    double worst_sin = 0, worst_cos = 0;
    float at_sin = 0, at_cos = 0;
    // Every 1/1024 rad over +-64 rad (ragdolls spin many turns), and spot checks further out,
    // where the reduction takes its second step (2^20) and its fmod.
    auto check = [&](float a) {
        const double s = ulps(mathx::sin(a), std::sin(static_cast<double>(a)));
        const double c = ulps(mathx::cos(a), std::cos(static_cast<double>(a)));
        if (s > worst_sin) worst_sin = s, at_sin = a;
        if (c > worst_cos) worst_cos = c, at_cos = a;
    };
    for (int i = -65536; i <= 65536; ++i) check(static_cast<float>(i) / 1024.0f);
    for (float a : {1000.5f, -12345.678f, 1048575.0f, 3.0e6f, -7.5e7f}) check(a);
    EXPECT_LE(worst_sin, 1.0) << "sin at " << at_sin;
    EXPECT_LE(worst_cos, 1.0) << "cos at " << at_cos;
}

TEST(Trig, AtanTwoIsWithinAnUlpRoundTheCircle) {
    double worst = 0;
    float at_y = 0, at_x = 0;
    for (int i = 0; i < 20000; ++i) {
        // Points round the circle at several radii, and steep and flat ones.
        const double t = i * (2 * 3.14159265358979323846 / 20000.0);
        for (double r : {1e-3, 1.0, 250.0}) {
            const float y = static_cast<float>(r * std::sin(t)), x = static_cast<float>(r * std::cos(t));
            const double e = ulps(mathx::atan2(y, x), std::atan2(static_cast<double>(y), static_cast<double>(x)));
            if (e > worst) worst = e, at_y = y, at_x = x;
        }
    }
    EXPECT_LE(worst, 1.0) << "atan2(" << at_y << ", " << at_x << ")";
}

struct SpecialCase {
    const char* name;
    float y, x;
};

class TrigSpecial : public ::testing::TestWithParam<SpecialCase> {};

// The C library's answers, sign of zero included (std::atan2 is exact at these).
TEST_P(TrigSpecial, AtanTwoMatchesTheCLibrary) {
    const SpecialCase& c = GetParam();
    const float want = std::atan2(c.y, c.x), got = mathx::atan2(c.y, c.x);
    if (std::isnan(want)) {
        EXPECT_TRUE(std::isnan(got)) << got;
        return;
    }
    EXPECT_FLOAT_EQ(got, want);
    EXPECT_EQ(std::signbit(got), std::signbit(want));
}

const SpecialCase kSpecial[] = {
    {"PlusZeroPlusZero", 0.0f, 0.0f},
    {"MinusZeroPlusZero", -0.0f, 0.0f},
    {"PlusZeroMinusZero", 0.0f, -0.0f},
    {"MinusZeroMinusZero", -0.0f, -0.0f},
    {"ZeroOverNegative", 0.0f, -2.0f},
    {"MinusZeroOverNegative", -0.0f, -2.0f},
    {"UpOverZero", 3.0f, 0.0f},
    {"DownOverMinusZero", -3.0f, -0.0f},
    {"OverPlusInfinity", 5.0f, kInf},
    {"OverMinusInfinity", -5.0f, -kInf},
    {"InfinityOverFinite", kInf, 1.0f},
    {"BothInfinite", kInf, kInf},
    {"BothInfiniteLeft", -kInf, -kInf},
    {"NaNY", kNaN, 1.0f},
    {"NaNX", 1.0f, kNaN},
    {"Diagonal", 1.0f, 1.0f},
    {"TinyOverHuge", 1e-30f, 1e30f},
    {"HugeOverTiny", -1e30f, 1e-30f},
};

INSTANTIATE_TEST_SUITE_P(Table, TrigSpecial, ::testing::ValuesIn(kSpecial),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Trig, SineAndCosineOfZeroInfinityAndNaN) {
    EXPECT_EQ(mathx::sin(0.0f), 0.0f);
    EXPECT_TRUE(std::signbit(mathx::sin(-0.0f))) << "sin keeps the sign of zero";
    EXPECT_EQ(mathx::cos(0.0f), 1.0f);
    EXPECT_EQ(mathx::cos(-0.0f), 1.0f);
    for (float bad : {kInf, -kInf, kNaN}) {
        EXPECT_TRUE(std::isnan(mathx::sin(bad))) << bad;
        EXPECT_TRUE(std::isnan(mathx::cos(bad))) << bad;
    }
}
