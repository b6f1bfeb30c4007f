// Hostile and broken input from outside: scene files, preference files and command lines. Each
// gives a clear error naming the file and the place, or a logged, contained fault, and saved
// progress survives: a store holding coins = 77 before a failing run still holds 77 after it.
// (Field-level scene errors, damaged-store kinds and the basic usage errors have their own tests
// in scene_loader_test, prefs_test and cli_test; these are the cases they leave out.)
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "main/game_setup.hpp"
#include "platform/core/scene_dump.hpp"
#include "process_support.hpp"
#include "test_support.hpp"

using namespace ragbrawl;

namespace fs = std::filesystem;

namespace {

// Joins n copies of unit with sep between them: repeat("x", 3) gives "x,x,x", and n = 0 gives an
// empty string. With an empty sep it writes the opening and closing halves of nested JSON.
std::string repeat(const std::string& unit, int n, const std::string& sep = ",") {
    std::string out;
    for (int i = 0; i < n; ++i) out += (i ? sep : "") + unit;
    return out;
}

// Gives each test its own scratch folder and preference store, and runs either the loader in this
// process or the real game binary against them.
class BadInput : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep test processes that run at the same time out of
        // each other's files.
        dir = fs::temp_directory_path() / ("ragbrawl-bad-input-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so a folder left by an aborted run could otherwise leak into
        // this one.
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Only the path is set; the folder is not made here, so a test can begin with no store at
        // all.
        data = dir / "data";
    }
    void TearDown() override {
        // The error_code form does not throw, so a failed cleanup cannot turn a passed test into a
        // failed one.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // The game binary as a player or tester starts it, without a display.
    RunResult run(const std::string& args, const fs::path& data_dir) {
        // Clearing both display variables keeps the run from finding the desktop of whoever runs
        // the tests. args is pasted in as shell text, so callers must quote the paths in it; the
        // data folder is quoted here and added last, after any subcommand.
        return run_shell("env -u DISPLAY -u WAYLAND_DISPLAY " + shell_quote(RAGBRAWL_BINARY) + " " + args +
                             " --data-dir " + shell_quote(data_dir.string()),
                         dir / "stdout", dir / "stderr");
    }
    RunResult run(const std::string& args) { return run(args, data); }

    // The store is a temporary that ends with the statement, so this process no longer holds it
    // when the game starts.
    void save_coins(std::int32_t coins) { PrefStore::open(prefs_file_in(data))->set_int("coins", coins); }
    // The store opens as it is (nothing moved aside) and still holds the coins.
    void expect_coins(std::int32_t coins) {
        // Opening can itself replace a damaged store, so an empty notice is checked along with the
        // value. The folder is then searched for a copy that an earlier game run may have moved
        // aside.
        auto store = PrefStore::open(prefs_file_in(data));
        EXPECT_EQ(store->notice(), "");
        EXPECT_EQ(store->get_int("coins"), coins);
        for (const auto& e : fs::directory_iterator(data))
            EXPECT_EQ(e.path().filename().string().find("damaged"), std::string::npos) << e.path();
    }

    // Comes back already quoted for the shell, so it goes into a command line as it is.
    std::string tiny() const { return shell_quote(std::string(RAGBRAWL_ASSET_DIR) + "/../tests/data/tiny_scene.json"); }

    fs::path dir, data;
};

// ---------------------------------------------------------------------------------------------
// Scene files

struct SceneCase {
    const char* what;
    // Handed to the loader as text and never written to disk.
    std::string text;
    std::vector<std::string> says;    // all must appear in the message
    std::string file = "scene.json";  // the message starts with this file (inside the test folder)
};

TEST_F(BadInput, MalformedSceneStructureNamesFileAndPlace) {
    // Children nested past the limit only when the prefabs are counted too: seven prefabs, each
    // within the limit, nested in one another.
    write_file(dir / "prefabs" / "tower.json", R"({"object": {"name": "t0", "children": [)" +
                                                   repeat(R"({"name": "t", "children": [)", 9, "") +
                                                   repeat("]}", 9, "") + "]}}");
    // Each tower_i adds 11 levels, its root and ten children, above the prefab it holds. The base
    // tower is 10 deep, so tower_0 is 21 and tower_5 is 76, past the limit of 64, although each
    // file alone is shallow. Counted from the scene, tower_5 to tower_1 fill levels 1 to 55 and
    // tower_0 takes 56 to 66. The limit is therefore crossed inside tower_0, and that is the file
    // the message must name.
    for (int i = 0; i < 6; ++i) {
        write_file(dir / "prefabs" / ("tower_" + std::to_string(i) + ".json"),
                   R"({"object": {"name": "w", "children": [)" + repeat(R"({"name": "x", "children": [)", 10, "") +
                       R"({"name": "in", "prefab": ")" + (i ? "tower_" + std::to_string(i - 1) : std::string("tower")) +
                       R"("})" + repeat("]}", 10, "") + "]}}");
    }
    // The expected texts are fragments, so the wording around them may change while the object,
    // component and field must still be named. The byte 0xff occurs in no valid UTF-8 text, which
    // makes that case a decoding error and not an odd name.
    const SceneCase cases[] = {
        {"an object that is not an object", R"({"objects": [5]})", {"expected an object definition, got 5"}},
        {"components not an array",
         R"({"objects": [{"name": "a", "components": {}}]})",
         {"object \"a\"", "\"components\": expected an array"}},
        {"a component that is not an object",
         R"({"objects": [{"name": "a", "components": [5]}]})",
         {"object \"a\", component 0", "expected an object with \"type\""}},
        {"a class name that is not a string",
         R"({"objects": [{"name": "a", "components": [{"type": 5}]}]})",
         {"object \"a\", component 0", "\"type\": expected a class name"}},
        {"children not an array",
         R"({"objects": [{"name": "a", "children": {}}]})",
         {"object \"a\"", "\"children\": expected an array"}},
        {"an empty prefab name", R"({"objects": [{"name": "a", "prefab": ""}]})", {"object \"a\"", "\"prefab\""}},
        {"overrides not an object",
         R"({"objects": [{"name": "a", "prefab": "tower", "overrides": 5}]})",
         {"object \"a\"", "\"overrides\": expected an object of paths"}},
        {"an override body that is not an object",
         R"({"objects": [{"name": "a", "prefab": "tower", "overrides": {"t": 5}}]})",
         {"override \"t\"", "expected an object, got 5"}},
        {"invalid UTF-8", std::string("{\"objects\": [{\"name\": \"\xff\"}]}"), {"malformed JSON", "UTF-8"}},
        {"an empty file", "", {"malformed JSON", "unexpected end of input"}},
        {"a reference with an empty path segment",
         R"({"objects": [{"name": "a", "components": [{"type": "Block", "tran": "a//b"}]}]})",
         {"object \"a\", component Block, field \"tran\"", "\"a//b\" does not resolve"}},
        {"a reference to a class nobody has",
         R"({"objects": [{"name": "a", "components": [{"type": "Block", "tran": "a:NoSuchClass"}]}]})",
         {"field \"tran\"", "has no component NoSuchClass"}},
        {"children too deep counting prefabs",
         R"({"objects": [{"name": "base", "prefab": "tower_5"}]})",
         {"object \"base/x/x", "nested deeper than 64"},
         "prefabs/tower_0.json"},
        {"a game-over beat as long as the reload's wait",
         R"({"objects": [{"name": "a", "components": [{"type": "Game_Over_UI", "delay": 1}]}]})",
         {"object \"a\"", "Game_Over_UI.delay must be at least 0 and below 1"}},
        {"a huge number of the wrong type",
         R"({"objects": [{"name": "a", "components": [{"type": "Stats", "b_dead": 1e300}]}]})",
         {"object \"a\", component Stats, field \"b_dead\"", "expected true or false"}},
    };
    // One world serves all cases, so damage left behind by a refused scene would show in a later
    // case or in the check at the end.
    TestWorld w;
    SceneSource src;
    // This file does not exist; the path only gives the errors a name to print. The prefab folder
    // below is really read.
    src.file = (dir / "scene.json").string();
    src.prefab_dir = dir / "prefabs";
    for (const SceneCase& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            load_scene_text(*w.app, c.text, src);
            // Reached only when the load did not throw. An exception of another type is not caught
            // below and fails the test as well.
            ADD_FAILURE() << "loaded";
        } catch (const SceneError& e) {
            const std::string message = e.what();
            // rfind with position 0 is a prefix test: the message has to begin with the file, not
            // just mention it.
            EXPECT_EQ(message.rfind((dir / c.file).string() + ": ", 0), 0u) << message;
            for (const std::string& part : c.says) EXPECT_NE(message.find(part), std::string::npos) << message;
        }
    }
    // The app still runs the scene it had.
    w.frames(2);
    EXPECT_EQ(w.app->active_scene()->name(), "test");
}

TEST_F(BadInput, TenThousandObjectSceneLoadsRunsAndDumps) {
    std::string objects;
    // Lays the objects on a grid of 100 by 100: number 257 sits at (57, 2). Every fiftieth also
    // gets a body and a circle, which makes 200 physics bodies.
    for (int i = 0; i < 10000; ++i) {
        if (i) objects += ",";
        objects += R"({"name": "o)" + std::to_string(i) + R"(", "position": [)" + std::to_string(i % 100) + ", " +
                   std::to_string(i / 100) + R"(], "components": [{"type": "SpriteRenderer", "sprite": "box"})" +
                   (i % 50 == 0 ? R"(, {"type": "RigidBody2D"}, {"type": "Collider2D", "shape": "circle"})" : "") +
                   "]}";
    }
    TestWorld w;
    w.load(R"({"objects": [)" + objects + "]}");
    EXPECT_EQ(w.scene().object_count(), 10000u);
    w.frames(10);
    // The count must be unchanged after ten frames, so no object was dropped or duplicated while
    // running.
    EXPECT_EQ(w.scene().object_count(), 10000u);
    const auto dump = dump_scene(w.scene());
    // The objects are all top-level, so the length of this one array is the whole count.
    EXPECT_EQ(dump["objects"].size(), 10000u);
}

// Values that are valid numbers but extreme must not reach the physics library unchecked: the
// game either refuses the scene naming it, or logs the refused part and plays on. Run as the
// real program, so an abort shows as a failure here and not as the end of the test run.
TEST_F(BadInput, ExtremeButValidNumbersAreRefusedOrContained) {
    // The numbers fit a 32-bit float one by one, even 3.4e38, which is just under its limit.
    // Trouble starts when they are combined: a scale of 1e30 on a size of 1e10 gives 1e40, which
    // does not fit. The zero and tiny scales and the near-identical points give shapes with almost
    // no area instead.
    struct Case {
        const char* what;
        std::string object;  // one scene object; the scene also has a floor to land on
    } cases[] = {
        {"a box on a zero scale",
         R"({"name": "thing", "scale": [0, 0], "components": [{"type": "Collider2D", "shape": "box"}]})"},
        {"a box flattened on one axis",
         R"({"name": "thing", "scale": [1, 0], "components": [{"type": "Collider2D", "shape": "box"}]})"},
        {"a tiny capsule body", R"({"name": "thing", "scale": [0.0001, 0.0001], "components": [{"type": "RigidBody2D"},
            {"type": "Collider2D", "shape": "capsule", "size": [0.5, 1]}]})"},
        {"a box whose scaled size overflows",
         R"({"name": "thing", "scale": [1e30, 1e30], "components": [{"type": "RigidBody2D"},
            {"type": "Collider2D", "shape": "box", "size": [1e10, 1e10]}]})"},
        {"a body far out with a huge speed", R"({"name": "thing", "position": [3.4e38, 3.4e38], "components": [
            {"type": "RigidBody2D", "initial_velocity": [3e38, 3e38]}, {"type": "Collider2D", "shape": "circle"}]})"},
        {"a huge rotation and mass",
         R"({"name": "thing", "rotation": 1e38, "components": [{"type": "RigidBody2D", "mass": 3e38},
            {"type": "Collider2D", "shape": "box", "size": [1, 1]}]})"},
        {"a polygon of near-identical points", R"({"name": "thing", "components": [{"type": "RigidBody2D"},
            {"type": "Collider2D", "shape": "polygon", "points": [[0, 0], [0.000001, 0], [0, 0.000001]]}]})"},
    };
    save_coins(77);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path scene = dir / "extreme.json";
        // The ground comes first and is well formed, so an error has to name "thing" and not just
        // any object.
        write_file(scene, R"({"objects": [{"name": "ground", "position": [0, -1], "components": [
            {"type": "Collider2D", "shape": "box", "size": [20, 1]}]}, )" +
                              c.object + "]}");
        const RunResult r = run("--headless --scene " + shell_quote(scene.string()) + " --seconds 1");
        // Three outcomes are told apart. Death by a signal fails outright; exit 0 counts only if
        // all 60 frames of the second were run; any other exit must be 1, with the scene file and
        // the object in the message.
        if (r.signal != 0) {
            ADD_FAILURE() << "the game died with signal " << r.signal << ": " << r.err;
        } else if (r.code == 0) {
            EXPECT_EQ(r.out.find("ran 60 frames"), 0u) << r.out;
        } else {
            EXPECT_EQ(r.code, 1);
            EXPECT_NE(r.err.find(scene.string()), std::string::npos) << r.err;
            EXPECT_NE(r.err.find("\"thing\""), std::string::npos) << r.err;
        }
    }
    // Checked once, after all seven runs on the same store.
    expect_coins(77);
}

// ---------------------------------------------------------------------------------------------
// Preference files

// A write-ahead log that is garbage or cut short: SQLite replays only whole, checksummed
// commits, so the game starts with the progress of the last complete one.
TEST_F(BadInput, DamagedWriteAheadLogKeepsTheLastWholeCommit) {
    const fs::path file = prefs_file_in(data);
    // damage runs after a store holding 77 has been saved and closed. expected is what the game
    // and a later open must still find.
    struct Case {
        const char* what;
        std::function<void()> damage;
        std::int32_t expected;
    } cases[] = {
        {"garbage log beside a checkpointed store", [&] { write_file(file.string() + "-wal", std::string(5000, 'x')); },
         77},
        {"garbage shared-memory index", [&] { write_file(file.string() + "-shm", std::string(40000, '\xee')); }, 77},
        {"log cut inside its last commit",
         [&] {
             // Commits that live only in the log: the writer dies before any checkpoint.
             const pid_t child = ::fork();
             // An assertion here leaves only the lambda, not the test, which is why the loop asks
             // HasFatalFailure afterwards.
             ASSERT_NE(child, -1);
             if (child == 0) {
                 // The child opens its own connection, because an SQLite connection must not be
                 // carried across a fork. The kill skips destructors, so no closing checkpoint
                 // moves the commits out of the log.
                 auto store = PrefStore::open(file);
                 for (int c = 78; c <= 90; ++c) store->set_int("coins", c);
                 ::raise(SIGKILL);
             }
             // The child must be gone before the log is touched, or it could still be writing
             // while the file is cut.
             ASSERT_TRUE(wait_for_exit(child, "the writer that kills itself"));
             const fs::path wal = file.string() + "-wal";
             ASSERT_TRUE(fs::exists(wal));
             // Cutting 1000 bytes reaches into the frame of the last commit, the one that saved
             // 90. Its checksum no longer holds, so replay ends one commit earlier and 89 is
             // expected.
             fs::resize_file(wal, fs::file_size(wal) - 1000);
         },
         89},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each case from an empty folder, so the log or index spoiled by one case cannot
        // affect the next.
        fs::remove_all(data);
        save_coins(77);
        c.damage();
        if (HasFatalFailure()) return;
        const RunResult r = run("--headless --scene " + tiny() + " --seconds 0.5");
        EXPECT_EQ(r.code, 0) << r.err;
        // Recovering from the log is normal work: the game must not treat the store as damaged and
        // replace it.
        EXPECT_EQ(r.err.find("damaged"), std::string::npos) << r.err;
        // Looks at the file through SQLite directly, so the verdict does not depend on the store
        // class under test. integrity_check gives a single row reading "ok" when it finds no
        // fault.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok");
        // The statement goes first, since sqlite3_close refuses while one is still open. The text
        // read above is valid only until this call.
        sqlite3_finalize(st);
        sqlite3_close(db);
        expect_coins(c.expected);
    }
}

// A store the game cannot read at all is moved aside and reported by the game itself, which
// then plays on with fresh progress; a path it cannot use stops it with a message naming it.
TEST_F(BadInput, UnusableStoresAreReportedByTheGame) {
    const fs::path file = prefs_file_in(data);
    // An SQLite file starts with a fixed text header, so 3000 bytes of 0x01 cannot be read as one.
    write_file(file, std::string(3000, '\x01'));
    const RunResult moved = run("--headless --scene " + tiny() + " --seconds 0.5");
    EXPECT_EQ(moved.code, 0) << moved.err;
    EXPECT_NE(moved.err.find(file.string() + " was damaged"), std::string::npos) << moved.err;
    int copies = 0;
    // The rest of the file name after the prefix is left open. A copy counts only if its content
    // is also unchanged, since the comparison adds 1 or 0.
    for (const auto& e : fs::directory_iterator(data))
        if (e.path().filename().string().rfind("prefs.sqlite3.damaged-", 0) == 0)
            copies += slurp(e.path()) == std::string(3000, '\x01');
    EXPECT_EQ(copies, 1) << "the damaged file is kept, byte for byte";
    {
        auto store = PrefStore::open(file);
        EXPECT_EQ(store->notice(), "") << "the fresh store is healthy";
        // An empty list shows that nothing was carried over from the damaged file, and that this
        // short run saved nothing itself.
        EXPECT_TRUE(store->list().empty());
    }

    const fs::path plain = dir / "plain_file";
    write_file(plain, "not a folder");
    const RunResult not_dir = run("--headless --scene " + tiny() + " --seconds 0.5", plain);
    // The exit codes differ on purpose: 2 when the given data folder cannot be one, 1 below when
    // the folder is fine but the store in it cannot be opened.
    EXPECT_EQ(not_dir.code, 2) << "an unusable data folder is a usage error";
    EXPECT_NE(not_dir.err.find(plain.string()), std::string::npos) << not_dir.err;
    // The refusal must leave the file in its place as it was.
    EXPECT_EQ(slurp(plain), "not a folder");

    const fs::path taken = dir / "taken";
    fs::create_directories(prefs_file_in(taken));  // the store's name is a folder
    const RunResult folder = run("--headless --scene " + tiny() + " --seconds 0.5", taken);
    EXPECT_EQ(folder.code, 1);
    EXPECT_NE(folder.err.find(prefs_file_in(taken).string()), std::string::npos) << folder.err;
    // Unlike the damaged file above, a folder with the store's name is not moved aside.
    EXPECT_TRUE(fs::is_directory(prefs_file_in(taken)));
}

// A timeline tapping a missing button thousands of times: the terminal gets a few lines and one
// count at the end of the run, not a line per tap.
TEST_F(BadInput, AFloodOfIgnoredTapsIsCountedNotPrintedTapByTap) {
    // All 5000 taps fall in frame 2, and the 0.2 s run lasts 12 frames, so they are reached with
    // frames to spare.
    write_file(dir / "taps.json",
               R"({"version": 1, "frames": [{"frame": 2, "tap": [)" + repeat(R"("nowhere")", 5000) + "]}]}");
    const RunResult r =
        run("--headless --scene " + tiny() + " --seconds 0.2 --input " + shell_quote((dir / "taps.json").string()));
    EXPECT_EQ(r.code, 0) << r.err;
    std::size_t lines = 0, taps = 0;
    std::istringstream err(r.err);
    for (std::string line; std::getline(err, line);) {
        ++lines;
        // Compares the whole line, so the closing summary, which contains the same words, is not
        // counted as a tap.
        taps += line == R"([log] tap ignored: no active UI object "nowhere")";
    }
    EXPECT_EQ(taps, SceneHost::kLogBurst);
    // 5000 taps less 4,990 leaves the 10 printed one by one. The number is written out here, so a
    // change of kLogBurst needs this text changed too.
    EXPECT_NE(r.err.find(R"(... 4,990 more: tap ignored: no active UI object "nowhere")"), std::string::npos) << r.err;
    // Bounds everything on the error stream, so other messages cannot flood it either.
    EXPECT_LT(lines, 40u) << r.err;
}

// ---------------------------------------------------------------------------------------------
// Command lines and the files they name

TEST_F(BadInput, BadOptionsAndTheirFilesFailCleanlyAndKeepProgress) {
    // Writes the file while the table below is being built and returns its quoted path, so the
    // files are all in place before the first run. Names must differ, or a later case would
    // overwrite an earlier one.
    const auto file = [&](const std::string& name, const std::string& text) {
        write_file(dir / name, text);
        return shell_quote((dir / name).string());
    };
    const std::string missing = shell_quote((dir / "missing.json").string());
    // A replay with nothing wrong in it: paired with --seed 2, the clash with its own seed 1 is
    // the only thing left to refuse.
    const std::string good_replay =
        R"({"format": "ragbrawl-replay", "version": 1, "seed": 1, "scene": "", "frames": []})";
    // Code 2 stands for a command line that is wrong in itself, code 1 for a file or path that
    // fails. Combining --input with --replay gives 2 although both files are missing, so the clash
    // is reported before either is read. 1e999 is beyond the range of a double. The javascript
    // case needs the R"j( delimiter, because its text contains )" and would end a plain raw string
    // early.
    struct Case {
        std::string args;
        int code;
        std::vector<std::string> says;
    } cases[] = {
        {"--headless --width abc", 2, {"--width"}},
        {"--headless --height 99999", 2, {"--height"}},
        {"--headless --seconds inf", 2, {"--seconds"}},
        {"--headless --seconds nan", 2, {"--seconds"}},
        {"--headless --seconds 1e999", 2, {"--seconds"}},
        {"--headless --seed -1", 2, {"--seed"}},
        {"--headless --stats-every 0", 2, {"--stats-every"}},
        {"--headless --stats-every soon", 2, {"--stats-every"}},
        {"--headless --input " + missing + " --replay " + missing, 2, {"cannot be combined"}},
        {"--headless --autopilot --replay " + missing, 2, {"cannot be combined"}},
        {"--headless --scene " + tiny() + " --input " + missing, 1, {"missing.json"}},
        {"--headless --scene " + tiny() + " --input " +
             file("in.json", R"({"version": 1, "frames": [{"frame": 3, "joystick": [0, 7]}]})"),
         1,
         {"in.json", "entry 0", "joystick"}},
        {"--headless --scene " + tiny() + " --input " +
             file("in_big.json", R"({"version": 1, "frames": [{"frame": 1e999}]})"),
         1,
         {"in_big.json"}},
        {"--headless --scene " + tiny() + " --input " +
             file("in_key.json", R"({"version": 1, "frames": [{"frame": 2, "key_down": ["Left shift"]}]})"),
         1,
         {"in_key.json", "entry 0 (frame 2)", "no control answers to \"Left shift\""}},
        {"--headless --replay " + missing, 1, {"missing.json"}},
        {"--headless --replay " + file("fmt.replay", R"({"format": 5})"), 1, {"fmt.replay", "\"format\""}},
        {"--headless --replay " + file("big.replay", R"({"format": "ragbrawl-replay", "version": 1e999})"),
         1,
         {"big.replay"}},
        {"--headless --replay " + file("seed.replay", good_replay) + " --seed 2", 1, {"--seed 2"}},
        {"--headless --replay " + file("cut.rbr", std::string("\x89RBR\x01\x05\x01", 7)), 1, {"cut.rbr", "truncated"}},
        {"--headless --replay " + file("photo.rbr", "\x89PNG\r\n\x1a\n"), 1, {"photo.rbr", "bad magic number"}},
        {"--headless --scene " + tiny() + " --settings " + missing, 1, {"missing.json"}},
        {"--headless --scene " + tiny() + " --settings " + file("s_key.json", R"({"ad_unit": "x"})"),
         1,
         {"s_key.json", "\"ad_unit\""}},
        {"--headless --scene " + tiny() + " --settings " + file("s_big.json", R"({"ad_unit_id": 1e999})"),
         1,
         {"s_big.json", "malformed JSON"}},
        {"--headless --scene " + tiny() + " --settings " + file("s_list.json", "[]"), 1, {"s_list.json"}},
        {"--headless --scene " + tiny() + " --settings " + file("s_pace.json", R"({"ad_first_runs": -1})"),
         1,
         {"s_pace.json", "\"ad_first_runs\" must be a whole number"}},
        // Store pages go to the system's opener: only web addresses.
        {"--headless --scene " + tiny() + " --settings " +
             file("s_js.json", R"j({"own_store_url": "javascript:alert(1)"})j"),
         1,
         {"s_js.json", "\"own_store_url\"", "http"}},
        {"--headless --scene " + tiny() + " --settings " +
             file("s_file.json", R"({"other_store_url": "file:///etc/passwd"})"),
         1,
         {"s_file.json", "\"other_store_url\""}},
        {"--headless --assets " + shell_quote((dir / "no_assets").string()), 1, {"no_assets"}},
        {"--headless --scene " + missing, 1, {"missing.json"}},
        {"--headless --scene " + tiny() + " --seconds 0.1 --dump-state " +
             shell_quote((dir / "no_dir" / "d.json").string()),
         1,
         {"no_dir", "cannot write"}},
        {"--headless --scene " + tiny() + " --seconds 0.1 --screenshot " +
             shell_quote((dir / "no_dir" / "s.png").string()),
         1,
         {"screenshot failed"}},
        {"--headless --scene " + tiny() + " --seconds 0.1 --record " +
             shell_quote((dir / "no_dir" / "r.replay").string()),
         1,
         {"no_dir"}},
        {"prefs set coins 99999999999", 2, {"32-bit"}},
        {"prefs set coins", 2, {"KEY and VALUE"}},
        {"prefs frobnicate", 2, {"frobnicate"}},
    };
    // Saved once for the whole table, so the runs share one store and a loss would carry on into
    // later cases.
    save_coins(77);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const RunResult r = run(c.args);
        // Checked apart from the exit code, so a crash is not mistaken for a refusal.
        EXPECT_EQ(r.signal, 0) << r.err;
        EXPECT_EQ(r.code, c.code) << r.err;
        for (const std::string& part : c.says) EXPECT_NE(r.err.find(part), std::string::npos) << r.err;
        // Checked after each command, so the trace names the one that lost the coins. It also
        // covers the refused "prefs set" lines, which aim at this very key.
        expect_coins(77);
    }
}

// The ad pacing beside the ad-unit id: whole runs and seconds in range, or an error naming the
// file and the setting.
TEST_F(BadInput, AdPacingSettingsAreCheckedAndRead) {
    const fs::path file = dir / "settings.json";
    write_file(file,
               R"({"ad_unit_id": "u", "ad_first_runs": 5, "ad_scoring_runs_between": 2, "ad_seconds_between": 90.5})");
    const AppSettings read = load_settings(file);
    EXPECT_EQ(read.ad_pacing.first_runs, 5);
    EXPECT_EQ(read.ad_pacing.scoring_runs_between, 2);
    // 90.5 is exact in binary, so comparing for equality is sound.
    EXPECT_EQ(read.ad_pacing.seconds_between, 90.5);
    write_file(file, R"({"ad_unit_id": "u"})");
    // Compared with a default-built AdPacing and not with a number, so the usual caps can change
    // without touching this test.
    EXPECT_EQ(load_settings(file).ad_pacing.first_runs, AdPacing{}.first_runs) << "left out: the usual caps";

    // The cases cover a fraction, a number given as a string, a value past both the limit and 32
    // bits, a negative, a too large time and a null. Most give only the start of the message; the
    // first also checks that the range and the refused value are printed.
    const struct {
        const char* text;
        const char* says;
    } cases[] = {
        {R"({"ad_first_runs": 2.5})", "\"ad_first_runs\" must be a whole number from 0 to 1000000, got 2.5"},
        {R"({"ad_scoring_runs_between": "3"})", "\"ad_scoring_runs_between\" must be a whole number"},
        {R"({"ad_scoring_runs_between": 99999999999})", "\"ad_scoring_runs_between\" must be a whole number"},
        {R"({"ad_seconds_between": -1})", "\"ad_seconds_between\" must be a number of seconds from 0"},
        {R"({"ad_seconds_between": 1e9})", "\"ad_seconds_between\" must be a number of seconds from 0"},
        {R"({"ad_seconds_between": null})", "\"ad_seconds_between\" must be a number of seconds from 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        write_file(file, c.text);
        try {
            load_settings(file);
            ADD_FAILURE() << "accepted";
        } catch (const SetupError& e) {
            const std::string message = e.what();
            // The file must come first, followed by the word "setting", the form that these errors
            // share.
            EXPECT_EQ(message.rfind(file.string() + ": setting ", 0), 0u) << message;
            EXPECT_NE(message.find(c.says), std::string::npos) << message;
        }
    }
}

}  // namespace
