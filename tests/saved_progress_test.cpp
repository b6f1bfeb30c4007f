// Saved progress against the ways players and their machines lose it, through the game binary:
// a save that fails half way through a purchase, two copies of the game on one folder, copies
// starting together on a new folder, a full disk, and an unusable data folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/services/prefs.hpp"
#include "process_support.hpp"
#include "sqlite_support.hpp"

using namespace ragbrawl;

namespace fs = std::filesystem;

namespace {

// What the file holds, read without the game's store.
std::map<std::string, long long> file_values(const fs::path& file) {
    std::map<std::string, long long> out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW)
                out[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] = sqlite3_column_int64(st, 1);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

// The values after the last "pref KEY VALUE" line of a --trace-prefs run.
std::map<std::string, long long> traced(const std::string& out) {
    std::map<std::string, long long> last;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("pref ", 0) != 0) continue;
        const std::size_t space = line.rfind(' ');
        last[line.substr(5, space - 5)] = std::stoll(line.substr(space + 1));
    }
    return last;
}

std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The coins figure of the score line ("score/best/coins") that the ledger writes, in a state dump.
std::optional<long long> shown_coins(const fs::path& dump) {
    const nlohmann::json j = nlohmann::json::parse(slurp(dump), nullptr, false);
    if (j.is_discarded() || !j.contains("objects")) return std::nullopt;
    std::string label;
    for (const auto& o : j["objects"])
        for (const auto& c : o["components"])
            if (c.value("type", "") == "Manager") label = c.value("score_UI_Text", "");
    const std::string path = label.substr(0, label.find(':'));
    for (const auto& o : j["objects"])
        if (o.value("path", "") == path)
            for (const auto& c : o["components"])
                if (c.value("type", "") == "Text") {
                    const std::string text = c.value("text", "");
                    return std::stoll(text.substr(text.rfind('/') + 1));
                }
    return std::nullopt;
}

class SavedProgress : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("ragbrawl-saved-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        data = dir / "data";
        file = prefs_file_in(data);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // The game binary, without a display, with a private home so nothing reaches the real one.
    RunResult run(const std::string& args) {
        return run_shell("env -u DISPLAY -u WAYLAND_DISPLAY HOME=" + shell_quote((dir / "home").string()) +
                             " XDG_DATA_HOME=" + shell_quote((dir / "xdg").string()) + " " +
                             shell_quote(RAGBRAWL_BINARY) + " " + args,
                         dir / "stdout", dir / "stderr");
    }
    std::string on_data() const { return " --data-dir " + shell_quote(data.string()); }
    std::string scene(const std::string& name) const {
        return shell_quote(std::string(RAGBRAWL_ASSET_DIR) + "/../tests/data/" + name);
    }
    fs::path taps_at(int frame, const std::string& path) {
        const fs::path f = dir / "taps.json";
        write_file(f, R"({"version": 1, "frames": [{"frame": )" + std::to_string(frame) + R"(, "tap": [")" + path +
                          R"("]}]})");
        return f;
    }
    void save(const std::map<std::string, std::int32_t>& values) {
        auto store = PrefStore::open(file);
        for (const auto& [k, v] : values) store->set_int(k, v);
    }

    fs::path dir, data, file;
};

// A purchase spends coins and raises a level; the rate reward marks the panel used and pays.
// When the save of the second key fails, the first must not be saved alone.
TEST_F(SavedProgress, APurchaseIsSavedWholeOrNotAtAll) {
    struct Case {
        const char* what;
        const char* scene;
        const char* tap;
        const char* refused_key;  // the storage refuses writes of this key
        std::map<std::string, long long> before, after;
    };
    const Case cases[] = {
        {"hp upgrade",
         "1",
         "board/hp_buy",
         "player_0_Stats_HP",
         {{"coins", 500}, {"player_0_Stats_HP", 5}},
         {{"coins", 485}, {"player_0_Stats_HP", 6}}},
        {"stamina upgrade",
         "1",
         "board/stamina_buy",
         "player_0_Stats_Stamina",
         {{"coins", 20}, {"player_0_Stats_Stamina", 3}},
         {{"coins", 5}, {"player_0_Stats_Stamina", 4}}},
        {"rate reward",
         "0",
         "menu/rate",
         "coins",
         {{"coins", 2000}, {"score_Best", 7}, {"rate", 0}},
         {{"coins", 2500}, {"score_Best", 7}, {"rate", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(data);
        std::map<std::string, std::int32_t> start;
        for (const auto& [k, v] : c.before) start[k] = static_cast<std::int32_t>(v);
        save(start);
        const auto kept = c.before.find(c.refused_key);
        refuse_writes(file, std::string("key = '") + c.refused_key + "'" +
                                (kept == c.before.end() ? "" : " AND value <> " + std::to_string(kept->second)));
        const std::string args = "--headless --scene " + std::string(c.scene) + " --seconds 0.5 --input " +
                                 shell_quote(taps_at(3, c.tap).string()) + on_data();
        const RunResult refused = run(args);
        EXPECT_EQ(file_values(file), c.before) << refused.err;
        EXPECT_NE(refused.code, 0) << "a run that could not save its progress must say so";
        EXPECT_NE(refused.err.find("progress not saved"), std::string::npos) << refused.err;

        allow_writes(file);
        const RunResult saved = run(args);
        EXPECT_EQ(saved.code, 0) << saved.err;
        EXPECT_EQ(file_values(file), c.after) << saved.err;
    }
}

int exit_code_of(pid_t pid, const std::string& what) { return exit_code(wait_for_exit(pid, what)); }

// Two copies on one folder would each keep their own coin total and the last writer would win:
// a second copy refuses to start, naming the folder, and writes nothing; reading still works.
TEST_F(SavedProgress, ASecondCopyOnTheSameFolderRefusesToStart) {
    save({{"coins", 1000}});
    Child first(spawn({RAGBRAWL_BINARY, "--headless", "--autopilot", "--seconds", "1000000", "--data-dir",
                       data.string(), "--trace-prefs"},
                      dir / "first.out", dir / "first.err"));
    ASSERT_TRUE(first.started());
    // The first copy holds the folder once it plays: the lock comes before the saves and the scene.
    ASSERT_TRUE(wait_until([&] {
        return slurp(dir / "first.out").find("pref ") != std::string::npos ||
               slurp(dir / "first.err").find("[log]") != std::string::npos;
    })) << "the first copy never started playing; it wrote:\n"
        << slurp(dir / "first.err");

    const std::string in_use = "another copy of ragbrawl is running on the data folder \"" + data.string() + "\"";
    for (const std::string& args : {"--headless --seconds 1 --scene " + scene("coin_rain.json"),
                                    std::string("--headless --scene 1 --seconds 1")}) {
        const RunResult second = run(args + on_data());
        EXPECT_EQ(second.code, 1) << args << "\n" << second.err;
        EXPECT_NE(second.err.find(in_use), std::string::npos) << second.err;
        EXPECT_EQ(second.out.find("ran "), std::string::npos) << "the second copy played: " << second.out;
    }
    const RunResult set = run("prefs set coins 5" + on_data());
    EXPECT_EQ(set.code, 1) << set.err;
    EXPECT_NE(set.err.find(in_use), std::string::npos) << set.err;
    const RunResult get = run("prefs get coins" + on_data());
    EXPECT_EQ(get.code, 0) << get.err;
    EXPECT_GE(std::stoll(get.out.empty() ? "-1" : get.out), 1000) << get.out;

    first.stop();
    // The lock went with the process: the folder is free again at once.
    const RunResult after = run("--headless --seconds 0.5 --scene " + scene("coin_rain.json") + on_data());
    EXPECT_EQ(after.code, 0) << after.err;
}

// Copies started together on a folder that does not exist yet: one plays, the others refuse
// cleanly, and nobody trips over the store being created at that moment.
TEST_F(SavedProgress, CopiesStartingTogetherOnANewFolderDoNotCollide) {
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        fs::remove_all(data);
        std::vector<pid_t> pids;
        for (int i = 0; i < 6; ++i)
            pids.push_back(
                spawn({RAGBRAWL_BINARY, "--headless", "--seconds", "2", "--scene",
                       std::string(RAGBRAWL_ASSET_DIR) + "/../tests/data/tiny_scene.json", "--data-dir", data.string()},
                      dir / ("out" + std::to_string(i)), dir / ("err" + std::to_string(i))));
        int ran = 0;
        for (std::size_t i = 0; i < pids.size(); ++i) {
            ASSERT_GT(pids[i], 0);
            const int code = exit_code_of(pids[i], "copy " + std::to_string(i));
            const std::string err = slurp(dir / ("err" + std::to_string(i)));
            if (code == 0) {
                ++ran;
            } else {
                EXPECT_EQ(code, 1) << err;
                EXPECT_NE(err.find("another copy of ragbrawl is running"), std::string::npos) << err;
            }
        }
        EXPECT_GE(ran, 1);
        auto store = PrefStore::open(file);
        EXPECT_EQ(store->notice(), "");
    }
}

// Runs `script` with /bin/sh in a child that has a small private tmpfs mounted on `mount_on`
// (only that child and its children see it; it goes away with them). Returns the exit code of
// the script, or nullopt when this machine does not allow the mount.
// The scripts below run the game a few times in a row.
constexpr std::chrono::minutes kScriptDeadline{3};

std::optional<int> in_small_tmpfs(const fs::path& mount_on, const std::string& size, const std::string& script) {
    const pid_t child = ::fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        ::setpgid(0, 0);  // a deadline takes down the game with the shell
        if (::unshare(CLONE_NEWNS) != 0) ::_exit(97);
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) ::_exit(97);
        if (::mount("tmpfs", mount_on.c_str(), "tmpfs", 0, ("size=" + size).c_str()) != 0) ::_exit(97);
        ::execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
        ::_exit(98);
    }
    ::setpgid(child, child);  // whichever of the two runs first
    const int code = exit_code(wait_for_exit(child, "the script in a small tmpfs `" + script + "`", kScriptDeadline));
    if (code == 97) return std::nullopt;
    return code;
}

// "KEY VALUE" lines of `prefs list` output.
std::map<std::string, long long> listed(const std::string& text) {
    std::map<std::string, long long> out;
    std::istringstream list(text);
    for (std::string k; list >> k;) list >> out[k];
    return out;
}

// The coin total in the run's closing "score S, best B, coins C" line.
long long coins_line(const std::string& out) {
    const std::size_t at = out.rfind(", coins ");
    return at == std::string::npos ? -1 : std::stoll(out.substr(at + 8));
}

// Saving that stops working during play: the coin total on screen never runs ahead of the file,
// the failure is logged once, the run ends non-zero, and what was saved before stays intact.
TEST_F(SavedProgress, ASaveThatStopsWorkingMidRunNeverShowsCoinsThatWereNotSaved) {
    const RunResult seeded = run("prefs set score_Best 99" + on_data());
    ASSERT_EQ(seeded.code, 0) << seeded.err;
    // The storage takes the first 9 coins, then refuses every further coin total.
    refuse_writes(file, "key = 'coins' AND value > 9");
    const RunResult r =
        run("--headless --scene " + scene("coin_rain.json") + " --seconds 20 --trace-prefs --dump-state " +
            shell_quote((dir / "dump.json").string()) + on_data());
    EXPECT_NE(r.code, 0) << "a run that could not save its progress must not report success\n" << r.err;
    EXPECT_EQ(count_of(r.err, "progress is not being saved"), 1u) << r.err;
    EXPECT_NE(r.err.find("progress not saved"), std::string::npos) << r.err;

    const std::map<std::string, long long> stored = file_values(file);
    const std::map<std::string, long long> reported = traced(r.out);
    ASSERT_TRUE(reported.count("coins")) << r.out;
    EXPECT_EQ(stored.at("coins"), 9);
    EXPECT_EQ(reported.at("coins"), 9) << "the trace reports only what was saved";
    EXPECT_EQ(stored.at("score_Best"), 99);
    EXPECT_GT(coins_line(r.out), 9) << "the run earned no more than was saved: the test proves little\n" << r.out;
    EXPECT_NE(r.out.find("(saved: 9)"), std::string::npos) << r.out;
    const std::optional<long long> shown = shown_coins(dir / "dump.json");
    ASSERT_TRUE(shown.has_value());
    EXPECT_LE(*shown, 9) << "the score line shows coins the file does not hold";
}

// A small disk or a file-size limit no longer stops saving: the log is folded back every few
// pages and written again from its start, so it needs no new room once it is a few pages long.
// Every coin of a long coin rain is saved, the run ends well, and so does the next one.
TEST_F(SavedProgress, EveryCoinIsSavedOnASmallDiskOrUnderAFileSizeLimit) {
    const fs::path disk = dir / "disk";
    fs::create_directories(disk);
    struct Way {
        const char* what;
        const char* tmpfs_size;  // a private tmpfs of this size, or none
        const char* limit;       // ulimit -f for the game, in sh's 512-byte blocks, or none
    };
    const Way ways[] = {
        {"256 KiB tmpfs", "256k", nullptr},
        {"1 MiB tmpfs", "1m", nullptr},
        {"200 KiB file-size limit", nullptr, "400"},
    };
    int ran = 0;
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        const fs::path where = way.tmpfs_size ? disk / "data" : data;
        fs::remove_all(where);
        const std::string data_arg = " --data-dir " + shell_quote(where.string());
        const auto to = [&](const char* name) { return shell_quote((dir / name).string()); };
        const std::string bin = shell_quote(RAGBRAWL_BINARY);
        // Two runs, the second starting over what the first left; each prints its coin total and
        // the store is listed after each. SIGXFSZ is the game's to ignore.
        const std::string limit = way.limit ? std::string("ulimit -f ") + way.limit + "; " : "";
        std::string script = bin + " prefs set score_Best 99" + data_arg + " && ";
        for (const char* n : {"1", "2"}) {
            script += "(" + limit + "exec " + bin + " --headless --scene " + scene("coin_rain.json") + " --seconds " +
                      (std::string(n) == "1" ? "600" : "60") + data_arg + ") >" + to("out") + n + " 2>" + to("err") +
                      n + "; echo $? >" + to("code") + n + "; " + bin + " prefs list" + data_arg + " >" + to("list") +
                      n + "; ";
        }
        std::optional<int> script_code;
        if (way.tmpfs_size) {
            script_code = in_small_tmpfs(disk, way.tmpfs_size, script + "true");
            if (!script_code) {
                std::cout << "[ SKIPPED  ] " << way.what << ": this machine does not allow a private tmpfs mount\n";
                continue;
            }
        } else {
            script_code = run_shell(script + "true", dir / "sh.out", dir / "sh.err", kScriptDeadline).code;
        }
        ++ran;
        ASSERT_EQ(script_code, 0) << slurp(dir / "err1");
        long long earned = 0;
        for (const char* n : {"1", "2"}) {
            SCOPED_TRACE(std::string("run ") + n);
            const std::string out = slurp(dir / ("out" + std::string(n))), err = slurp(dir / ("err" + std::string(n)));
            EXPECT_EQ(std::stoi(slurp(dir / ("code" + std::string(n)))), 0) << err;
            EXPECT_EQ(err.find("not being saved"), std::string::npos) << err;
            const long long total = coins_line(out);
            EXPECT_GT(total, earned) << out;
            earned = total;
            const std::map<std::string, long long> stored = listed(slurp(dir / ("list" + std::string(n))));
            EXPECT_EQ(stored.count("coins") ? stored.at("coins") : -1, total) << "every coin earned is saved";
            EXPECT_EQ(stored.count("score_Best") ? stored.at("score_Best") : -1, 99);
        }
        // Far more saves than the old log could keep on any of these before the disk filled up.
        EXPECT_GT(earned, 5000);
    }
    if (ran == 0) GTEST_SKIP() << "no way to limit the disk here: private tmpfs mounts are not allowed";
}

// A disk already full when the game starts: the game and the prefs verb say so, naming the
// folder, and lose nothing; once there is room again the next start saves as before.
TEST_F(SavedProgress, AFullDiskAtStartIsNamedAndSavingResumesOnceThereIsRoom) {
    const fs::path disk = dir / "disk";
    fs::create_directories(disk);
    const std::string data_arg = " --data-dir " + shell_quote((disk / "data").string());
    const std::string bin = shell_quote(RAGBRAWL_BINARY);
    const auto to = [&](const std::string& name) {
        return " >" + shell_quote((dir / (name + ".out")).string()) + " 2>" +
               shell_quote((dir / (name + ".err")).string()) + "; echo $? >" +
               shell_quote((dir / (name + ".code")).string()) + "; ";
    };
    const std::string game = bin + " --headless --scene " + scene("coin_rain.json") + " --seconds 5" + data_arg;
    const std::string script = bin + " prefs set coins 5" + data_arg + " || exit 3; " +
                               "dd if=/dev/zero of=" + shell_quote((disk / "filler").string()) +
                               " bs=4k 2>/dev/null; " + game + to("full") + bin + " prefs list" + data_arg +
                               to("list_full") + "rm " + shell_quote((disk / "filler").string()) + "; " + game +
                               to("room") + bin + " prefs list" + data_arg + to("list_room") + "true";
    const std::optional<int> code = in_small_tmpfs(disk, "256k", script);
    if (!code) GTEST_SKIP() << "private tmpfs mounts are not allowed here";
    ASSERT_EQ(code, 0);
    const auto code_of = [&](const std::string& name) { return std::stoi(slurp(dir / (name + ".code"))); };
    const std::string full_names = "the disk is full (no space left for the folder " + (disk / "data").string() + ")";
    for (const char* name : {"full", "list_full"}) {
        SCOPED_TRACE(name);
        const std::string err = slurp(dir / (std::string(name) + ".err"));
        EXPECT_EQ(code_of(name), 1) << err;
        EXPECT_NE(err.find(full_names), std::string::npos) << err;
        EXPECT_EQ(slurp(dir / (std::string(name) + ".out")).find("ran "), std::string::npos);
    }
    const std::string room = slurp(dir / "room.out");
    EXPECT_EQ(code_of("room"), 0) << slurp(dir / "room.err");
    EXPECT_GT(coins_line(room), 5) << room;
    EXPECT_EQ(listed(slurp(dir / "list_room.out"))["coins"], coins_line(room));
}

// A file-size limit that comes down on a running game (set from outside with prlimit): saving
// stops, says why once, and resumes by itself when the limit is raised again, to a few hundred
// KiB, and stays resumed.
TEST_F(SavedProgress, SavingResumesByItselfOnceTheLimitIsRaisedAndStaysResumed) {
    if (run_shell("command -v prlimit", dir / "which.out", dir / "which.err").code != 0)
        GTEST_SKIP() << "prlimit is not installed";
    // The game writes into pipes, so that the limit meets only its saves; the shell notes its pid.
    const auto q = [&](const char* name) { return shell_quote((dir / name).string()); };
    const std::string script = "( exec 3>&1; ( " + shell_quote(RAGBRAWL_BINARY) + " --headless --scene " +
                               scene("coin_rain.json") + " --seconds 1000000 --trace-prefs" + on_data() +
                               " 2>&1 >&3 & echo $! >" + q("game.pid") + "; wait ) | cat >" + q("game.err") +
                               " ) | cat >" + q("game.out");
    // The shell leads a process group of its own: going out of scope takes the game down too.
    Child shell(spawn({"/bin/sh", "-c", script}, dir / "sh.out", dir / "sh.err"));
    ASSERT_TRUE(shell.started());
    const auto err = [&] { return slurp(dir / "game.err"); };
    const auto saved_coins = [&] {
        const std::map<std::string, long long> saved = traced(slurp(dir / "game.out"));
        return saved.count("coins") ? saved.at("coins") : 0;
    };
    const auto limit = [&](const std::string& game, const std::string& size) {
        return run_shell("prlimit --pid " + game + " --fsize=" + size, dir / "prlimit.out", dir / "prlimit.err").code;
    };
    ASSERT_TRUE(wait_until([&] { return saved_coins() > 0; })) << err();
    const std::string game = slurp(dir / "game.pid").substr(0, slurp(dir / "game.pid").find('\n'));

    ASSERT_EQ(limit(game, "0:unlimited"), 0) << slurp(dir / "prlimit.err");
    ASSERT_TRUE(wait_until([&] { return err().find("progress is not being saved") != std::string::npos; })) << err();
    EXPECT_NE(err().find("the file-size limit of this process is reached (ulimit -f) in the folder " + data.string()),
              std::string::npos)
        << err();

    ASSERT_EQ(limit(game, "204800:unlimited"), 0) << slurp(dir / "prlimit.err");
    ASSERT_TRUE(wait_until([&] { return err().find("again") != std::string::npos; })) << err();
    // Far more saves than 200 KiB of an unfolded log would hold.
    const long long resumed_at = saved_coins();
    ASSERT_TRUE(wait_until([&] { return saved_coins() > resumed_at + 2000; })) << err();
    EXPECT_EQ(count_of(err(), "progress is not being saved"), 1u) << err();
    shell.stop();
    EXPECT_GE(file_values(file)["coins"], saved_coins()) << "a save reported as done is not in the file";
}

// Whatever stands in place of the store, or a folder that can only be read, as another user
// would meet it (root reads and writes everything): an unreadable store is named, a read-only
// folder can still be listed and read, and writing to it is refused naming it.
TEST_F(SavedProgress, AnUnreadableStoreIsNamedAndAReadOnlyFolderIsStillRead) {
    const bool root = ::geteuid() == 0;
    if (root && run_shell("command -v setpriv", dir / "which.out", dir / "which.err").code != 0)
        GTEST_SKIP() << "setpriv is not installed";
    const std::string as_user = root ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    save({{"coins", 40}, {"rate", 1}});
    fs::permissions(dir, fs::perms::all, fs::perm_options::add);  // reachable by the other user
    const auto prefs = [&](const std::string& args) {
        return run_shell(as_user + shell_quote(RAGBRAWL_BINARY) + " prefs " + args + on_data(), dir / "prefs.out",
                         dir / "prefs.err");
    };
    fs::permissions(data, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    struct Case {
        std::string args;
        int code;
        std::string out, err_part;
    };
    const Case read_only[] = {
        {"list", 0, "coins 40\nrate 1\n", ""},
        {"get coins", 0, "40\n", ""},
        {"set coins 41", 2, "", "cannot write to data folder \"" + data.string() + "\""},
    };
    for (const Case& c : read_only) {
        const RunResult r = prefs(c.args);
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.err;
        EXPECT_EQ(r.out, c.out) << c.args;
        EXPECT_NE(r.err.find(c.err_part), std::string::npos) << c.args << "\n" << r.err;
    }

    fs::permissions(file, fs::perms::none);
    for (const char* args : {"list", "get coins"}) {
        const RunResult r = prefs(args);
        EXPECT_EQ(r.code, 1) << args << "\n" << r.err;
        EXPECT_NE(r.err.find("cannot read preference store " + file.string() + ": Permission denied"),
                  std::string::npos)
            << args << "\n"
            << r.err;
    }
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    fs::permissions(data, fs::perms::owner_all);
    EXPECT_EQ(file_values(file), (std::map<std::string, long long>{{"coins", 40}, {"rate", 1}}));
}

// A data folder given as an empty string, or one that cannot be made or written, is a usage
// error that names it; nothing falls back to the real save folder.
TEST_F(SavedProgress, AnEmptyOrUnusableDataFolderIsAUsageError) {
    write_file(dir / "plain_file", "x");
    struct Case {
        std::string args;
        std::string names;  // part of the message
    };
    const Case cases[] = {
        {"--headless --seconds 0.2 --data-dir ''", "--data-dir needs a folder"},
        {"prefs list --data-dir ''", "--data-dir needs a folder"},
        {"prefs set coins 1 --data-dir ''", "--data-dir needs a folder"},
        {"--headless --seconds 0.2 --data-dir " + shell_quote((dir / "plain_file").string()),
         (dir / "plain_file").string()},
        {"--headless --seconds 0.2 --data-dir " + shell_quote((dir / "plain_file" / "below").string()),
         (dir / "plain_file" / "below").string()},
        {"prefs set coins 1 --data-dir " + shell_quote((dir / "plain_file" / "below").string()),
         (dir / "plain_file" / "below").string()},
    };
    for (const Case& c : cases) {
        const RunResult r = run(c.args);
        EXPECT_EQ(r.code, 2) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.names), std::string::npos) << c.args << "\n" << r.err;
    }
    EXPECT_FALSE(fs::exists(dir / "home")) << "something fell back to the default folder";
    EXPECT_FALSE(fs::exists(dir / "xdg"));
    EXPECT_EQ(slurp(dir / "plain_file"), "x");
}

}  // namespace
