// Inputs that once broke a reader (tests/data/regressions/<target>/, kept from fuzzing) and the
// fuzzers' seed files (fuzz/corpus/<target>/), fed through the same entry points the fuzz
// targets use: each must end in success or the reader's own clean error, never a crash, a
// sanitizer report or a stray exception. Each input runs in a child process, so one that
// aborts fails its own case instead of the whole test program.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "../fuzz/fuzz_entries.hpp"
#include "process_support.hpp"

using namespace ragbrawl;

namespace fs = std::filesystem;

namespace {

// Collects a target's regression and seed files, then forks once per file and lets the child feed
// the bytes to the target's entry point. The child reports only through how it ends: status 0 when
// the call returns, 3 when a std::exception gets out, a signal when it crashes. The parent turns
// that into a failure naming the file and goes on with the next. Each target's name also picks its
// two folders and labels its test, so a new target needs a corpus folder with a file in it.
const fs::path kRoot = fs::path(RAGBRAWL_ASSET_DIR).parent_path();

std::string bytes_of(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A folder that does not exist gives an empty list, because the error_code form yields an end
// iterator instead of throwing. Directory order is unspecified, hence the sort.
std::vector<fs::path> files_in(const fs::path& dir) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.is_regular_file()) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

struct Target {
    std::string name;
    std::function<void(std::string_view, const fs::path& scratch)> feed;
};

std::vector<Target> targets() {
    return {
        {"scene", [](std::string_view b, const fs::path&) { fuzz_entry::scene(b, kRoot / "fuzz" / "prefabs"); }},
        {"input_script", [](std::string_view b, const fs::path&) { fuzz_entry::input_script(b); }},
        {"replay", [](std::string_view b, const fs::path&) { fuzz_entry::replay(b); }},
        {"settings", [](std::string_view b, const fs::path& dir) { fuzz_entry::settings(b, dir); }},
        {"prefs", [](std::string_view b, const fs::path& dir) { fuzz_entry::prefs(b, dir); }},
        {"play", [](std::string_view b, const fs::path&) { fuzz_entry::play(b, RAGBRAWL_ASSET_DIR); }},
        {"peer_messages", [](std::string_view b, const fs::path&) { fuzz_entry::peer_messages(b); }},
    };
}

// googletest finds this by argument-dependent lookup and prints the name instead of the struct's
// raw bytes.
void PrintTo(const Target& t, std::ostream* os) { *os << t.name; }

class RegressionInputs : public ::testing::TestWithParam<Target> {};

TEST_P(RegressionInputs, EndInSuccessOrACleanError) {
    const Target& t = GetParam();
    std::vector<fs::path> inputs = files_in(kRoot / "tests" / "data" / "regressions" / t.name);
    const std::vector<fs::path> seeds = files_in(kRoot / "fuzz" / "corpus" / t.name);
    // Without this, a wrong path or a renamed target would pass with no seed run. The regressions
    // folder may be empty.
    ASSERT_FALSE(seeds.empty()) << "no seed files for " << t.name;
    inputs.insert(inputs.end(), seeds.begin(), seeds.end());
    const fs::path scratch = fuzz_entry::scratch_dir(t.name + "-test");
    for (const fs::path& p : inputs) {
        const std::string bytes = bytes_of(p);
        // Output still buffered at the fork would exist in both processes and be written twice.
        std::fflush(nullptr);
        const pid_t child = ::fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            int code = 0;
            try {
                t.feed(bytes, scratch);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "%s: escaped: %s\n", p.c_str(), e.what());
                code = 3;
            }
            // _exit skips stdio's flush along with the exit handlers and static destructors
            // inherited from the parent, so the message above has to be flushed by hand.
            std::fflush(nullptr);
            ::_exit(code);
        }
        // The child stays in the parent's process group, so past the deadline wait_for_exit falls
        // back to killing the child alone.
        const std::optional<int> waited = wait_for_exit(child, "the reader of " + p.string());
        // The failure is already recorded by wait_for_exit.
        if (!waited) continue;
        const int status = *waited;
        if (WIFSIGNALED(status))
            ADD_FAILURE() << p.string() << ": crashed with signal " << WTERMSIG(status);
        else if (WEXITSTATUS(status) == 3)
            ADD_FAILURE() << p.string() << ": an exception other than the reader's own error escaped (see above)";
        else if (WEXITSTATUS(status) != 0)
            ADD_FAILURE() << p.string() << ": exit status " << WEXITSTATUS(status) << " (a sanitizer report?)";
    }
    std::error_code ec;
    fs::remove_all(scratch, ec);
}

INSTANTIATE_TEST_SUITE_P(Targets, RegressionInputs, ::testing::ValuesIn(targets()),
                         [](const ::testing::TestParamInfo<Target>& info) { return info.param.name; });

}  // namespace
