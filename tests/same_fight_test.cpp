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
    fs::path dir = fs::temp_directory_path() /
                   ("ragbrawl-same-fight-" + std::to_string(::getpid()) + "-" + GetParam().name);
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
};

// Sixty seconds of a fight on either build takes some seconds; far less than this.
constexpr std::chrono::seconds kRunDeadline{240};

}  // namespace

TEST_P(SameFight, NodeBuildPrintsTheDesktopsLines) {
    const std::string node_js = RAGBRAWL_WEB_NODE_JS, node = RAGBRAWL_NODE_PROGRAM;
    if (node.empty() || !fs::exists(node_js)) {
        const std::string missing = node.empty() ? std::string("no node program was found")
                                                 : "there is no Node.js build at " + node_js;
        if (RAGBRAWL_WEB_NODE_REQUIRED) FAIL() << missing << " (tools/web.sh --node builds it)";
        GTEST_SKIP() << missing << ": build it with tools/web.sh --node (the browser tests are off)";
    }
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
