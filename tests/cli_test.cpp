// The game binary as players and testers use it: headless runs, dumps, replays, preferences,
// and clear errors for bad input.
#include "main/cli.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "main/replay.hpp"
#include "process_support.hpp"

using namespace ragbrawl;

namespace fs = std::filesystem;

namespace {

// Fixture for tests that start the real binary as a separate process. Each test owns one scratch
// directory holding its scenes, replays, dumps, captured output and the program's data directory,
// so saves carry over between the runs of one test but not from one test to the next.
struct CliTest : ::testing::Test {
    fs::path dir;
    CliTest() {
        // The process id and the test name together keep tests that run at the same time in
        // separate directories.
        dir = fs::temp_directory_path() / ("ragbrawl-cli-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A directory left by an earlier process with the same id would bring its old preferences
        // along, so it is cleared first. Only the top directory is created here; the data
        // directory inside it is left to the program.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~CliTest() override { fs::remove_all(dir); }

    // Runs the binary with the data directory added and the display variables removed, so the
    // result does not depend on the desktop the tests run on. The arguments go into the shell line
    // as they are, so callers quote every path themselves.
    RunResult run(const std::string& args) {
        // Searching backwards from position 0 can only match at the start, which makes this a
        // prefix test. A prefs command has to stay the first word, so the data directory goes
        // after it; for other runs it goes in front.
        const bool prefs = args.rfind("prefs", 0) == 0;
        const std::string data = " --data-dir " + shell_quote((dir / "data").string()) + " ";
        return run_shell("env -u DISPLAY -u WAYLAND_DISPLAY " + shell_quote(RAGBRAWL_BINARY) +
                             (prefs ? " " + args + data : data + args),
                         dir / "stdout", dir / "stderr");
    }
    // Comes back already quoted for the shell; quoting it again would break the path.
    std::string tiny() const { return shell_quote(std::string(RAGBRAWL_ASSET_DIR) + "/../tests/data/tiny_scene.json"); }
    // The temporary stream is flushed and closed at the end of its statement, so the file is
    // complete before a run reads it. Writing a name again replaces the old text, which the loops
    // over bad and paused replays rely on.
    fs::path write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name) << text;
        return dir / name;
    }
};

TEST_F(CliTest, SameSeedGivesByteIdenticalDumps) {
    const std::string base = "--headless --scene " + tiny() + " --seconds 2 --seed 42 --dump-state ";
    ASSERT_EQ(run(base + shell_quote((dir / "a.json").string())).code, 0);
    ASSERT_EQ(run(base + shell_quote((dir / "b.json").string())).code, 0);
    const std::string a = slurp(dir / "a.json");
    // Two empty or stub dumps would also be equal, so the size and the crate's path show that the
    // scene really was dumped.
    EXPECT_GT(a.size(), 200u);
    EXPECT_EQ(a, slurp(dir / "b.json"));
    EXPECT_NE(a.find("\"path\": \"crate\""), std::string::npos);
}

TEST_F(CliTest, MalformedSceneNamesFileObjectAndField) {
    // Valid JSON with a wrong type in one field: the error has to lead from the file through the
    // object to the field.
    const fs::path bad = write("bad.json", R"({"objects": [{"name": "box", "components": [
        {"type": "Collider2D", "size": "big"}]}]})");
    const RunResult r = run("--headless --scene " + shell_quote(bad.string()) + " --seconds 1");
    EXPECT_NE(r.code, 0);
    EXPECT_NE(r.err.find(bad.string()), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("\"box\""), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("\"size\""), std::string::npos) << r.err;

    // Cut off inside the array, so there is no object to name and only the file is expected in the
    // message.
    const fs::path broken = write("broken.json", "{\"objects\": [");
    const RunResult r2 = run("--headless --scene " + shell_quote(broken.string()));
    EXPECT_NE(r2.code, 0);
    EXPECT_NE(r2.err.find("broken.json"), std::string::npos) << r2.err;
}

TEST_F(CliTest, PrefsRoundTripAcrossProcesses) {
    // Set and get are separate processes, so the value can only arrive through the data directory.
    EXPECT_EQ(run("prefs set coins 1234").code, 0);
    const RunResult got = run("prefs get coins");
    EXPECT_EQ(got.code, 0);
    EXPECT_EQ(got.out, "1234\n");
    EXPECT_EQ(run("prefs get score_Best").out, "0\n");  // saved by the game, never written
    const RunResult unknown = run("prefs get never_written");
    EXPECT_EQ(unknown.code, 2);
    EXPECT_NE(unknown.err.find("unknown key 'never_written'"), std::string::npos) << unknown.err;
    const RunResult list = run("prefs list");
    EXPECT_NE(list.out.find("coins 1234"), std::string::npos) << list.out;
}

TEST_F(CliTest, BadCommandLineValuesAreUsageErrors) {
    struct Case {
        const char* args;
        const char* says;
    } cases[] = {
        {"--seconds abc", "--seconds"},
        {"--seconds -1", "--seconds"},
        {"--seed 12x", "--seed"},
        {"--seed 99999999999", "--seed"},
        {"--frobnicate", "--frobnicate"},
        {"--scene", "--scene needs a value"},
        {"--at 3", "--at needs --screenshot"},
        {"--bots many", "--bots"},
        {"--bots 501", "--bots"},
        {"--bots -2", "--bots"},
    };
    // A command line that cannot be understood exits with 2. The seed 99999999999 is all digits
    // but lies beyond 32 bits, and a bare --scene ends the line with no value after it.
    for (const Case& c : cases) {
        const RunResult r = run(std::string("--headless ") + c.args);
        EXPECT_EQ(r.code, 2) << c.args;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << ": " << r.err;
    }
    // What only a headless run can do is refused in a window rather than silently skipped.
    for (const char* args : {"--replay r.json", "--dump-state d.json", "--trace-prefs", "--stats-every 1"}) {
        // The files named here do not exist; exit code 2 shows that the missing --headless is what
        // gets reported, not a file that cannot be opened.
        const RunResult r = run(args);
        EXPECT_EQ(r.code, 2) << args;
        EXPECT_NE(r.err.find("needs --headless"), std::string::npos) << args << ": " << r.err;
    }
    // The command line itself is well formed, so an unknown scene is a failed run with code 1 and
    // not a usage error.
    const RunResult unknown = run("--headless --scene no_such_scene --seconds 1");
    EXPECT_EQ(unknown.code, 1);
    EXPECT_NE(unknown.err.find("no_such_scene"), std::string::npos) << unknown.err;
}

TEST_F(CliTest, VersionIsTheProjectsAndStartsNothing) {
    const RunResult r = run("--version");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, std::string("ragbrawl ") + RAGBRAWL_VERSION + "\n");
    EXPECT_FALSE(fs::exists(dir / "data")) << "printing the version touches no saves";
}

TEST_F(CliTest, BotsJoinTheFirstSceneAndAreReportedWhenThereIsNoTemplate) {
    // Reads the object count from the run's summary by stepping back from " objects," to the space
    // before the number: in "x 37 objects," the match is at 4, the earlier space at 1, and
    // characters 2 and 3 give 37. Without a match the result is -1.
    const auto objects = [](const std::string& out) {
        const auto at = out.find(" objects,");
        const auto from = out.rfind(' ', at - 1) + 1;
        return at == std::string::npos ? -1 : std::stoi(out.substr(from, at - from));
    };
    const RunResult plain = run("--headless --scene 0 --seconds 0.2");
    const RunResult crowd = run("--headless --scene 0 --seconds 0.2 --bots 4");
    ASSERT_EQ(plain.code, 0) << plain.err;
    ASSERT_EQ(crowd.code, 0) << crowd.err;
    const RunResult one = run("--headless --scene 0 --seconds 0.2 --bots 1");
    // The size of one bot is measured, not written down, so the figure can change without breaking
    // the test. If one bot adds 20 objects, four must add exactly 80.
    const int per_bot = objects(one.out) - objects(plain.out);
    EXPECT_GT(per_bot, 10) << "a bot is a whole figure";
    EXPECT_EQ(objects(crowd.out) - objects(plain.out), 4 * per_bot);

    // Asking for bots in a scene that cannot supply them is reported on stderr, yet the run still
    // succeeds.
    const RunResult none = run("--headless --scene " + tiny() + " --seconds 0.2 --bots 3");
    EXPECT_EQ(none.code, 0) << none.err;
    EXPECT_NE(none.err.find("no bot template"), std::string::npos) << none.err;
}

TEST_F(CliTest, RecordedRunReplaysToTheSameDumpAndBadReplaysAreRefused) {
    const fs::path input = write("input.json", R"({"version": 1, "frames": [
        {"frame": 0, "joystick": [1, 0], "fire1": true}, {"frame": 40, "press": ["Space"]},
        {"frame": 50, "press": ["Space"]}, {"frame": 70, "fire1": false}]})");
    const std::string rec = shell_quote((dir / "run.replay").string());
    ASSERT_EQ(run("--headless --scene " + tiny() + " --seconds 2 --seed 9 --input " + shell_quote(input.string()) +
                  " --record " + rec + " --dump-state " + shell_quote((dir / "live.json").string()))
                  .code,
              0);
    // No scene, seed or duration is given here, so all three have to come from the recording for
    // the dumps to match.
    const RunResult r =
        run("--headless --replay " + rec + " --dump-state " + shell_quote((dir / "again.json").string()));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(slurp(dir / "live.json"), slurp(dir / "again.json"));
    EXPECT_NE(r.out.find("with seed 9:"), std::string::npos) << "the summary names the replay's seed: " << r.out;

    struct Bad {
        const char* text;
        const char* says;
    } bads[] = {
        {"not json", "malformed JSON"},
        {R"({"format": "something-else"})", "not a replay"},
        {R"({"format": "ragbrawl-replay", "version": 99, "seed": 1, "scene": "", "frames": []})", "version 99"},
        {R"({"format": "ragbrawl-replay", "version": 1, "seed": 1, "scene": "", "frames": [[0.016, 5, 0, true, 0, 0, false, 0, []]]})",
         "frame 0 joystick x"},
        {R"({"format": "ragbrawl-replay", "version": 1, "seed": -3, "scene": "", "frames": []})", "\"seed\""},
    };
    // Each text fails at a later check than plain parsing: wrong format, unsupported version, a
    // joystick value of 5, a negative seed. All are failed runs with code 1, since the command
    // line is fine.
    for (const Bad& b : bads) {
        const fs::path f = write("bad.replay", b.text);
        const RunResult br = run("--headless --replay " + shell_quote(f.string()));
        EXPECT_EQ(br.code, 1) << b.text;
        EXPECT_NE(br.err.find(b.says), std::string::npos) << b.text << ": " << br.err;
    }
}

// A compact replay carries the progress and the device settings its run started from: a friend
// with other progress on another device sees the same fight, and watching it leaves their own
// saves as they were.
TEST_F(CliTest, AReplayPlaysFromTheProgressItWasRecordedWithAndSavesNothing) {
    // These runs also have to come before device.json is written, because an output stream does
    // not create the missing data directory.
    ASSERT_EQ(run("prefs set player_0_Stats_HP 6").code, 0);
    ASSERT_EQ(run("prefs set player_0_Stats_Stamina 3").code, 0);
    // A device past its first run fights in the next arena.
    std::ofstream(dir / "data" / "device.json") << R"({"runs": 1})";
    const std::string rec = shell_quote((dir / "fight.rbr").string());
    ASSERT_EQ(run("--headless --scene 0 --seconds 4 --seed 11 --autopilot --record " + rec + " --dump-state " +
                  shell_quote((dir / "live.json").string()))
                  .code,
              0);
    // The friend: no upgrades, other coins.
    for (const char* key : {"player_0_Stats_HP", "player_0_Stats_Stamina"})
        ASSERT_EQ(run(std::string("prefs set ") + key + " 0").code, 0);
    ASSERT_EQ(run("prefs set coins 77").code, 0);
    std::ofstream(dir / "data" / "device.json") << R"({"runs": 0})";
    // The saved progress now differs from the recording's, so equal dumps mean the fight used what
    // the replay carries.
    const RunResult r =
        run("--headless --replay " + rec + " --dump-state " + shell_quote((dir / "again.json").string()));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(slurp(dir / "live.json"), slurp(dir / "again.json"));
    // Had the replay saved its own progress, the HP upgrade would read 6 again here.
    for (const auto& [key, value] : {std::pair{"coins", "77"}, {"player_0_Stats_HP", "0"}}) {
        const RunResult got = run(std::string("prefs get ") + key);
        EXPECT_EQ(got.out, std::string(value) + "\n") << key;
    }
}

// A replay's focus pause (the window went to the background there) pauses the headless run the
// same way, and a run recorded from the replay keeps it.
TEST_F(CliTest, AReplayedFocusPausePausesTheRunAndIsRecordedAgain) {
    // Builds 40 frames that differ only at frame 20, where the first value is 0 and the flags are
    // the ones passed in.
    auto replay_text = [](int flags) {
        std::string frames;
        for (int i = 0; i < 40; ++i)
            frames += std::string(i ? ", " : "") + "[" + (i == 20 ? "0" : "0.016") + ", 0, 0, false, 0, 0, false, " +
                      std::to_string(i == 20 ? flags : 0) + ", []]";
        return R"({"format": "ragbrawl-replay", "version": 1, "seed": 3, "scene": "", "frames": [)" + frames + "]}";
    };
    struct Case {
        const char* name;
        int flags;
        bool paused;
    } cases[] = {{"the window's pause", 8, true}, {"no pause", 0, false}};
    // The second case keeps the 0 at frame 20 but clears the flags, which proves that the flag
    // causes the pause and not that value.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path in = write("in.replay", replay_text(c.flags));
        const fs::path dump = dir / "dump.json", out = dir / "out.replay";
        const RunResult r = run("--headless --replay " + shell_quote(in.string()) + " --dump-state " +
                                shell_quote(dump.string()) + " --record " + shell_quote(out.string()));
        ASSERT_EQ(r.code, 0) << r.err;
        const std::string state = slurp(dump);
        EXPECT_EQ(state.find("\"run_Mode\": 0") != std::string::npos, c.paused);
        const Replay again = Replay::load(out);
        // The count is asserted first because the loop below expects the pause on frame 20 alone:
        // it is recorded as a single event, not repeated on the frames that follow.
        ASSERT_EQ(again.frames.size(), 40u);
        for (std::size_t i = 0; i < again.frames.size(); ++i)
            EXPECT_EQ(again.frames[i].focus_pause, c.paused && i == 20) << "frame " << i;
    }
}

}  // namespace

// Every option --help lists is one the parser takes, flag or value as listed: each row parses
// with a sample of the value it names.
TEST(CommandLine, EveryOptionInTheHelpParsesAsListed) {
    // Maps each value placeholder used in the help to a value that parses. It also decides which
    // options take a value, so a new placeholder needs an entry here or its option is tested as a
    // plain flag.
    const std::map<std::string, std::string> samples{{"N", "3"},         {"K", "8"},   {"S", "2"},
                                                     {"SECONDS", "1"},   {"W", "800"}, {"H", "600"},
                                                     {"FILE", "x.json"}, {"DIR", "d"}, {"NAME", "0"}};
    const std::string help = usage_text();
    // The 10 is the length of the heading with its two line breaks, so reading starts at the first
    // option row.
    std::istringstream rows(help.substr(help.find("\nOptions:\n") + 10));
    std::string row;
    int listed = 0;
    // The option rows end at the blank line before the files; a deeper indent continues a row's help.
    while (std::getline(rows, row) && !row.empty()) {
        if (row.rfind("  -", 0) != 0) continue;
        // The search starts at 2 to step over the row's own indent.
        EXPECT_NE(row.find("  ", 2), std::string::npos) << row << ": the manual page needs two spaces before the help";
        std::istringstream words(row);
        std::vector<std::string> names(1);
        std::string word;
        words >> names[0];
        if (names[0].back() == ',') {  // "--help, -h"
            names[0].pop_back();
            words >> word;
            names.push_back(word);
        }
        // The word after the names is either a placeholder or the start of the help text; only the
        // former is found in the samples.
        words >> word;
        const bool takes_value = samples.count(word) != 0;
        for (const std::string& name : names) {
            SCOPED_TRACE(row);
            std::vector<std::string> args{name};
            if (takes_value) args.push_back(samples.at(word));
            // What --at needs, and what the headless-only options need.
            args.insert(args.end(), {"--screenshot", "shot.png", "--headless"});
            EXPECT_NO_THROW(parse_options(args));
            if (takes_value) {
                // The name is passed alone, because with the extra arguments the next word could
                // be taken as its value.
                EXPECT_THROW(parse_options({name}), UsageError) << "a value option without its value";
            }
        }
        ++listed;
    }
    // Guards against passing without having checked a single row, for example if a blank line
    // followed the heading.
    EXPECT_GT(listed, 0);
}
