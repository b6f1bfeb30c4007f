/*
 * Checks FloatingJoystick by feeding it scripted pointer events and comparing the deflection, base
 * and held state that result. A table of cases drives one parameterised test, in which a fresh
 * stick takes a case's steps in order and only the end state is compared. Separate tests cover
 * which events the stick takes, what it draws, the settings it refuses and what may change while a
 * finger is held. Pointer positions are pixels with y growing downward while the stick's value has
 * y growing upward, so expected values flip the sign of y.
 */
#include "platform/services/joystick.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

using namespace ragbrawl;

namespace {

using Kind = PointerEvent::Kind;

// One pointer event and whether something else, such as a button, took it first. The later moves
// of a claimed finger carry false here, so the stick must ignore them because it never took the
// press.
struct Step {
    PointerEvent event;
    bool claimed = false;
};

Step down(std::int64_t id, float x, float y, bool claimed = false) { return {{Kind::Down, id, {x, y}}, claimed}; }
Step move(std::int64_t id, float x, float y) { return {{Kind::Move, id, {x, y}}}; }
Step up(std::int64_t id, float x, float y) { return {{Kind::Up, id, {x, y}}}; }

// value is the deflection after the last step, and base is in pixels. The base is compared only in
// cases that end active.
struct Case {
    std::string name;
    JoystickSettings settings;
    std::vector<Step> steps;
    bool active;
    Vec2 value;
    Vec2 base;
};

JoystickSettings with(float radius, bool follow, bool snap, float threshold = 0.5f) {
    return {radius, follow, snap, threshold};
}

// Clamping: an offset of (300, 400) has length 500, so the value is (0.6, -0.8). Snap: (60, -30)
// over radius 100 is (0.6, 0.3), which becomes (1, 0) at threshold 0.5 and (1, 1) at 0.25. Follow:
// a finger at 800 pulls the base to 700, one radius behind, so moving back to 650 reads -0.5.
const std::vector<Case> kCases = {
    {"deflection inside the radius",
     with(100, false, false),
     {down(1, 500, 500), move(1, 550, 500)},
     true,
     {0.5f, 0},
     {500, 500}},
    {"deflection clamped to length one",
     with(100, false, false),
     {down(1, 500, 500), move(1, 800, 900)},
     true,
     {0.6f, -0.8f},
     {500, 500}},
    {"finger above the base reads y up",
     with(100, false, false),
     {down(1, 500, 500), move(1, 500, 440)},
     true,
     {0, 0.6f},
     {500, 500}},
    {"finger below the base reads y down",
     with(50, false, false),
     {down(1, 500, 500), move(1, 500, 525)},
     true,
     {0, -0.5f},
     {500, 500}},
    {"snap sends strong axes to one, weak to zero",
     with(100, false, true),
     {down(1, 500, 500), move(1, 560, 470)},
     true,
     {1, 0},
     {500, 500}},
    {"snap keeps signs", with(100, false, true), {down(1, 500, 500), move(1, 430, 560)}, true, {-1, -1}, {500, 500}},
    {"snap threshold is a setting",
     with(100, false, true, 0.25f),
     {down(1, 500, 500), move(1, 560, 470)},
     true,
     {1, 1},
     {500, 500}},
    {"follow drags the base behind the finger",
     with(100, true, false),
     {down(1, 500, 500), move(1, 800, 500), move(1, 650, 500)},
     true,
     {-0.5f, 0},
     {700, 500}},
    {"without follow the base stays put",
     with(100, false, false),
     {down(1, 500, 500), move(1, 800, 500), move(1, 650, 500)},
     true,
     {1, 0},
     {500, 500}},
    {"second finger neither moves nor releases it",
     with(100, false, false),
     {down(1, 500, 500), move(1, 550, 500), down(2, 100, 100), move(2, 900, 100), up(2, 900, 100)},
     true,
     {0.5f, 0},
     {500, 500}},
    {"touch that started on a button is not the joystick's",
     with(100, false, false),
     {down(1, 500, 500, true), move(1, 600, 500)},
     false,
     {0, 0},
     {0, 0}},
    {"a free finger after a claimed one takes the joystick",
     with(100, false, false),
     {down(1, 500, 500, true), down(2, 300, 300), move(2, 300, 250), move(1, 900, 900)},
     true,
     {0, 0.5f},
     {300, 300}},
    {"lifting the finger releases",
     with(100, false, false),
     {down(1, 500, 500), move(1, 580, 440), up(1, 580, 440)},
     false,
     {0, 0},
     {500, 500}},
    {"after release a new finger starts where it lands",
     with(100, false, false),
     {down(1, 500, 500), up(1, 500, 500), down(3, 200, 600), move(3, 200, 700)},
     true,
     {0, -1},
     {200, 600}},
    {"mouse pointer id zero works like a finger",
     with(100, false, false),
     {down(0, 10, 10), move(0, 35, 10)},
     true,
     {0.25f, 0},
     {10, 10}},
};

// Cases print as their names, in failure messages and in test lists.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class JoystickCases : public ::testing::TestWithParam<Case> {};

TEST_P(JoystickCases, EndsInExpectedState) {
    const Case& c = GetParam();
    FloatingJoystick stick(c.settings);
    for (const auto& s : c.steps) stick.feed(s.event, s.claimed);
    EXPECT_EQ(stick.active(), c.active);
    EXPECT_NEAR(stick.x(), c.value.x, 1e-5f);
    EXPECT_NEAR(stick.y(), c.value.y, 1e-5f);
    // The length limit holds for the unsnapped deflection only: a snapped value such as (-1, -1)
    // is longer than one.
    EXPECT_LE(stick.raw().length(), 1.0f + 1e-5f);
    if (c.active) {
        EXPECT_NEAR(stick.base().x, c.base.x, 1e-3f);
        EXPECT_NEAR(stick.base().y, c.base.y, 1e-3f);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, JoystickCases, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string n;
    // Test names may hold only letters, digits and underscores. The cast is needed because isalnum
    // is undefined for a negative char.
    for (char ch : info.param.name) n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return n;
});

// A true return means the stick used the event. Finger 7 is claimed and finger 2 comes second, so
// only finger 1's press, move and lift are taken.
TEST(FloatingJoystick, FeedReportsWhichEventsItTook) {
    FloatingJoystick stick(with(100, false, false));
    EXPECT_FALSE(stick.feed(down(7, 0, 0, true).event, true));
    EXPECT_TRUE(stick.feed(down(1, 0, 0).event));
    EXPECT_FALSE(stick.feed(down(2, 5, 5).event));
    EXPECT_FALSE(stick.feed(move(2, 9, 9).event));
    EXPECT_TRUE(stick.feed(move(1, 9, 9).event));
    EXPECT_FALSE(stick.feed(up(2, 9, 9).event));
    EXPECT_TRUE(stick.feed(up(1, 9, 9).event));
    EXPECT_FALSE(stick.active());
}

TEST(FloatingJoystick, DrawShowsBaseAndClampedKnobOnlyWhileHeld) {
    FloatingJoystick stick(with(80, false, true));
    EXPECT_FALSE(stick.draw().visible);
    stick.feed(down(1, 400, 300).event);
    stick.feed(move(1, 400, 500).event);  // 200 px down, beyond the 80 px radius
    DrawJoystick d = stick.draw();
    EXPECT_TRUE(d.visible);
    EXPECT_FLOAT_EQ(d.radius, 80);
    EXPECT_FLOAT_EQ(d.base.x, 400);
    EXPECT_FLOAT_EQ(d.base.y, 300);
    EXPECT_NEAR(d.knob.x, 400, 1e-3f);
    EXPECT_NEAR(d.knob.y, 380, 1e-3f);  // the knob shows the real (unsnapped) deflection
    // Lets go without an Up event; the value must fall to zero just as after a lift.
    stick.release();
    EXPECT_FALSE(stick.draw().visible);
    EXPECT_EQ(stick.value(), Vec2{});
}

// A press with the id already held moves the base to the new place and drops the old deflection of
// 0.5.
TEST(FloatingJoystick, SameFingerDownAgainRestartsAtTheNewPlace) {
    FloatingJoystick stick(with(100, false, false));
    stick.feed(down(4, 100, 100).event);
    stick.feed(move(4, 150, 100).event);
    EXPECT_TRUE(stick.feed(down(4, 600, 600).event));  // its lift was lost
    EXPECT_EQ(stick.base(), (Vec2{600, 600}));
    EXPECT_EQ(stick.value(), Vec2{});
}

TEST(FloatingJoystick, NonFiniteEventsAreIgnored) {
    FloatingJoystick stick(with(100, false, false));
    stick.feed(down(1, 100, 100).event);
    EXPECT_FALSE(stick.feed(move(1, std::nanf(""), 100).event));
    EXPECT_EQ(stick.value(), Vec2{});
}

// A refused set_settings must leave the old settings in force, here the default radius of 80.
TEST(FloatingJoystick, RejectsBadSettings) {
    EXPECT_THROW(FloatingJoystick(with(0, false, false)), std::invalid_argument);
    EXPECT_THROW(FloatingJoystick(with(-5, false, false)), std::invalid_argument);
    EXPECT_THROW(FloatingJoystick(with(std::nanf(""), false, false)), std::invalid_argument);
    EXPECT_THROW(FloatingJoystick(with(50, false, true, 1.5f)), std::invalid_argument);
    FloatingJoystick stick;
    EXPECT_THROW(stick.set_settings(with(0, false, false)), std::invalid_argument);
    EXPECT_FLOAT_EQ(stick.settings().radius, 80);
}

// The finger's offset is kept in pixels, so 50 px reads 0.5 at radius 100 and 0.25 at 200 without
// a new event.
TEST(FloatingJoystick, ChangingTheRadiusWhileHeldKeepsTheFingerWhereItIs) {
    FloatingJoystick stick(with(100, false, false));
    stick.feed(down(1, 0, 0).event);
    stick.feed(move(1, 50, 0).event);
    stick.set_settings(with(200, false, false));
    EXPECT_NEAR(stick.x(), 0.25f, 1e-5f);
}

}  // namespace
