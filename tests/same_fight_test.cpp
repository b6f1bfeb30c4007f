// The same fight everywhere: the Node.js build of the headless runner (tools/web.sh --node, the
// browser build's compiler and C library) prints the same lines as the desktop build for the
// same scene, seed and inputs, state digests every second included.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "process_support.hpp"

using namespace ragbrawl;
namespace fs = std::filesystem;

namespace {

struct FightCase {
    const char* name;
    const char* scene;
    int seed;
};

class SameFight : public ::testing::TestWithParam<FightCase> {
protected:
    fs::path dir =
        fs::temp_directory_path() / ("ragbrawl-same-fight-" + std::to_string(::getpid()) + "-" + GetParam().name);
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
};

// Sixty seconds of a fight on either build takes some seconds; far less than this.
constexpr std::chrono::seconds kRunDeadline{240};

}  // namespace

// Why the Node.js build cannot run here, or empty.
std::string node_build_missing() {
    const std::string node_js = RAGBRAWL_WEB_NODE_JS, node = RAGBRAWL_NODE_PROGRAM;
    if (node.empty()) return "no node program was found";
    if (!fs::exists(node_js)) return "there is no Node.js build at " + node_js;
    return {};
}

// Fails the test where the browser tests are on (the build must be there), else skips it.
#define REQUIRE_NODE_BUILD()                                                                              \
    do {                                                                                                  \
        const std::string missing = node_build_missing();                                                 \
        if (!missing.empty()) {                                                                           \
            if (RAGBRAWL_WEB_NODE_REQUIRED) FAIL() << missing << " (tools/web.sh --node builds it)";      \
            GTEST_SKIP() << missing << ": build it with tools/web.sh --node (the browser tests are off)"; \
        }                                                                                                 \
    } while (false)

TEST_P(SameFight, NodeBuildPrintsTheDesktopsLines) {
    REQUIRE_NODE_BUILD();
    const std::string node_js = RAGBRAWL_WEB_NODE_JS, node = RAGBRAWL_NODE_PROGRAM;
    const FightCase& c = GetParam();
    const std::string run = std::string(" --headless --scene ") + c.scene + " --seed " + std::to_string(c.seed) +
                            " --seconds 60 --autopilot --hash-every 60";
    const RunResult desktop =
        run_shell(shell_quote(RAGBRAWL_BINARY) + " --data-dir " + shell_quote((dir / "data").string()) + run,
                  dir / "desktop.out", dir / "desktop.err", kRunDeadline);
    ASSERT_EQ(desktop.code, 0) << desktop.err;
    const RunResult wasm = run_shell(shell_quote(node) + " " + shell_quote(node_js) + run, dir / "node.out",
                                     dir / "node.err", kRunDeadline);
    ASSERT_EQ(wasm.code, 0) << wasm.err;
    ASSERT_NE(desktop.out.find("frame 3600 hash "), std::string::npos) << desktop.out;
    EXPECT_EQ(wasm.out, desktop.out);
}

const FightCase kFights[] = {
    {"Fight1", "0", 1}, {"Fight7", "0", 7}, {"Fight42", "0", 42},
    {"Duel1", "2", 1},  {"Duel7", "2", 7},  {"Duel42", "2", 42},
};

INSTANTIATE_TEST_SUITE_P(Builds, SameFight, ::testing::ValuesIn(kFights),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NodeBuild, RefusesWhatNeedsTheDesktopsSavesAndWindow) {
    REQUIRE_NODE_BUILD();
    const fs::path dir = fs::temp_directory_path() / ("ragbrawl-node-refuses-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const struct {
        const char* args;
        const char* message;
    } cases[] = {
        {"--headless --data-dir somewhere", "--data-dir: the Node.js build keeps saved progress in memory"},
        {"prefs list", "the Node.js build keeps no saved preferences"},
        {"--seconds 1", "the Node.js build runs headless only (--headless)"},
        {"--headless --hash-every 0", "--hash-every needs a whole number of frames from 1"},
    };
    for (const auto& c : cases) {
        const RunResult r =
            run_shell(shell_quote(RAGBRAWL_NODE_PROGRAM) + " " + shell_quote(RAGBRAWL_WEB_NODE_JS) + " " + c.args,
                      dir / "out", dir / "err");
        EXPECT_EQ(r.code, 2) << c.args << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
    }
    fs::remove_all(dir);
}
