// The state digest of --hash-every: equal for equal runs, and moved by each part of the state it
// stands for (a body's pose or velocity, a component's field, the generator, the time scale).
#include "main/state_hash.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "platform/core/random.hpp"
#include "platform/services/physics.hpp"
#include "process_support.hpp"
#include "test_support.hpp"

using namespace ragbrawl;

namespace {

// The duel after a second of play: two ragdolls with hinges and contacts.
std::unique_ptr<TestWorld> duel() {
    // The fixed seed is what lets two calls build separate worlds that ran alike, which the
    // equality test relies on.
    auto w = std::make_unique<TestWorld>(5);
    w->load_game_scene(2);
    w->seconds(1);
    return w;
}

RigidBody2D& some_body(TestWorld& w) {
    RigidBody2D* found = nullptr;
    // The visit does not stop at the first match, so the `!found` test keeps the first body rather
    // than the last. Repeated calls on an unchanged scene thus give the same body, as the velocity
    // and spin changes need when they read and then write.
    w.scene().for_each<RigidBody2D>([&found](RigidBody2D& b) {
        if (!found && b.has_body() && b.body_type == RigidBody2D::Dynamic) found = &b;
    });
    if (!found) throw std::runtime_error("the duel has no dynamic body");
    return *found;
}

// The name becomes part of the test's name, so it may hold only letters, digits and underscores.
struct Change {
    const char* name;
    std::function<void(TestWorld&)> apply;
};

class StateHashChange : public ::testing::TestWithParam<Change> {};

}  // namespace

TEST(StateHash, EqualRunsGiveEqualDigestsAndTheDigestMovesWithTime) {
    auto a = duel(), b = duel();
    EXPECT_EQ(state_hash(*a->app), state_hash(*b->app));
    const std::uint64_t before = state_hash(*a->app);
    EXPECT_EQ(state_hash(*a->app), before) << "hashing reads the state, it does not change it";
    // Only `a` steps here, so its digest must leave the old value; once `b` has taken the same
    // step the two must agree again.
    a->frames(1);
    EXPECT_NE(state_hash(*a->app), before);
    b->frames(1);
    EXPECT_EQ(state_hash(*a->app), state_hash(*b->app));
}

TEST_P(StateHashChange, MovesTheDigest) {
    auto w = duel();
    const std::uint64_t before = state_hash(*w->app);
    // No frame runs between the change and the second digest, so the difference comes from the
    // change alone and not from time passing.
    GetParam().apply(*w);
    EXPECT_NE(state_hash(*w->app), before);
}

// Each entry touches one part of the state. The steps of 1e-3 check that small differences reach
// the digest, and the generator entry drops the number it draws, since only the draw itself
// matters.
const Change kChanges[] = {
    {"BodyVelocity",
     [](TestWorld& w) {
         some_body(w).set_velocity(some_body(w).velocity() + Vec2{0, 1e-3f});
     }},
    {"BodySpin", [](TestWorld& w) { some_body(w).set_angular_velocity(some_body(w).angular_velocity() + 1e-3f); }},
    {"ObjectPose",
     [](TestWorld& w) {
         GameObject& o = some_body(w).object();
         o.set_position(o.position() + Vec3{1e-3f, 0, 0});
     }},
    {"GeneratorDraw", [](TestWorld& w) { w.app->random().upto(10); }},
    {"TimeScale", [](TestWorld& w) { w.app->set_time_scale(0.5f); }},
    {"ObjectSwitchedOff", [](TestWorld& w) { some_body(w).object().set_active(false); }},
};

INSTANTIATE_TEST_SUITE_P(Table, StateHashChange, ::testing::ValuesIn(kChanges),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StateHash, PrintedAsSixteenHexDigits) {
    EXPECT_EQ(hash_text(0), "0000000000000000");
    // The leading zero must be kept and the letters are lower case, so each digest has the same
    // width.
    EXPECT_EQ(hash_text(0x0123456789abcdefULL), "0123456789abcdef");
}

namespace {

RunResult run_game(const std::string& args, const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    // Saved data goes under `dir`, so runs given different directories share no progress that
    // could make them differ.
    return run_shell("env -u DISPLAY -u WAYLAND_DISPLAY " + shell_quote(RAGBRAWL_BINARY) + " --data-dir " +
                         shell_quote((dir / "data").string()) + " " + args,
                     dir / "stdout", dir / "stderr");
}

std::vector<std::string> hash_lines(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("frame ", 0) == 0) lines.push_back(line);
    return lines;
}

struct HashCli : ::testing::Test {
    // Process id and test name keep tests that run at the same time out of each other's files.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("ragbrawl-hash-" + std::to_string(::getpid()) + "-" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The fixture is destroyed even when an ASSERT ends the test early, so the directory goes
    // either way.
    ~HashCli() override { std::filesystem::remove_all(dir); }
};

}  // namespace

TEST_F(HashCli, PrintsEveryNthFrameTheSameForTheSameSeed) {
    const std::string args = "--headless --scene 2 --seconds 2 --autopilot --hash-every 30 --seed ";
    const RunResult a = run_game(args + "4", dir / "a"), b = run_game(args + "4", dir / "b"),
                    other = run_game(args + "5", dir / "c");
    ASSERT_EQ(a.code, 0) << a.err;
    const std::vector<std::string> lines = hash_lines(a.out);
    // Two seconds at 60 frames a second are 120 frames, and every 30th prints: 30, 60, 90 and 120.
    ASSERT_EQ(lines.size(), 4u) << a.out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string head = "frame " + std::to_string(30 * (i + 1)) + " hash ";
        ASSERT_EQ(lines[i].rfind(head, 0), 0u) << lines[i];
        // For frame 30 the head has 14 characters, so the whole line must have 30: nothing may
        // follow the 16 digits.
        EXPECT_EQ(lines[i].size(), head.size() + 16) << lines[i];
    }
    EXPECT_EQ(hash_lines(b.out), lines);
    EXPECT_NE(hash_lines(other.out).back(), lines.back()) << "another seed, another fight";
}

TEST_F(HashCli, BadCountsAndWindowRunsAreRefused) {
    // "0" is a number but below the minimum, while "x" is no number at all, hence two messages.
    // The case without a value works because `run_game` puts these arguments last, leaving nothing
    // after the option to be read as its value.
    const struct {
        const char* args;
        const char* message;
    } cases[] = {
        {"--headless --hash-every 0", "--hash-every needs a whole number of frames from 1, got \"0\""},
        {"--headless --hash-every x", "--hash-every needs a whole number from 0 to 4294967295, got \"x\""},
        {"--headless --hash-every -3", "--hash-every needs a whole number"},
        {"--headless --hash-every", "--hash-every needs a value"},
        {"--hash-every 60", "--hash-every needs --headless"},
    };
    for (const auto& c : cases) {
        const RunResult r = run_game(c.args, dir);
        // The exact exit code is checked, so a crash or another kind of failure does not pass as a
        // refusal.
        EXPECT_EQ(r.code, 2) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
    }
}
