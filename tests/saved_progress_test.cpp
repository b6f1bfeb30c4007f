// Saved progress against the ways players and their machines lose it, through the game binary:
// a save that fails half way through a purchase, two copies of the game on one folder, copies
// starting together on a new folder, a full disk, and an unusable data folder.
#include <gtest/gtest.h>

#include <fcntl.h>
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
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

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
        write_file(f, R"({"version": 1, "frames": [{"frame": )" + std::to_string(frame) + R"(, "tap": [")" + path + R"("]}]})");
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
        {"hp upgrade", "1", "board/hp_buy", "player_0_Stats_HP",
         {{"coins", 500}, {"player_0_Stats_HP", 5}},
         {{"coins", 485}, {"player_0_Stats_HP", 6}}},
        {"stamina upgrade", "1", "board/stamina_buy", "player_0_Stats_Stamina",
         {{"coins", 20}, {"player_0_Stats_Stamina", 3}},
         {{"coins", 5}, {"player_0_Stats_Stamina", 4}}},
        {"rate reward", "0", "menu/rate", "coins",
         {{"coins", 2000}, {"score_Best", 7}, {"rate", 0}},
         {{"coins", 2500}, {"score_Best", 7}, {"rate", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(data);
        std::map<std::string, std::int32_t> start;
        for (const auto& [k, v] : c.before) start[k] = static_cast<std::int32_t>(v);
        save(start);
        raw_exec(file, std::string("CREATE TRIGGER refuse_insert BEFORE INSERT ON prefs WHEN NEW.key = '") +
                           c.refused_key + "' BEGIN SELECT RAISE(ABORT, 'refused by test'); END;" +
                           "CREATE TRIGGER refuse_update BEFORE UPDATE ON prefs WHEN NEW.key = '" + c.refused_key +
                           "' BEGIN SELECT RAISE(ABORT, 'refused by test'); END;");
        const std::string args = "--headless --scene " + std::string(c.scene) + " --seconds 0.5 --input " +
                                 shell_quote(taps_at(3, c.tap).string()) + on_data();
        const RunResult refused = run(args);
        EXPECT_EQ(file_values(file), c.before) << refused.err;
        EXPECT_NE(refused.code, 0) << "a run that could not save its progress must say so";
        EXPECT_NE(refused.err.find("progress not saved"), std::string::npos) << refused.err;

        raw_exec(file, "DROP TRIGGER refuse_insert; DROP TRIGGER refuse_update;");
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
    })) << "the first copy never started playing; it wrote:\n" << slurp(dir / "first.err");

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
            pids.push_back(spawn({RAGBRAWL_BINARY, "--headless", "--seconds", "2", "--scene",
                                  std::string(RAGBRAWL_ASSET_DIR) + "/../tests/data/tiny_scene.json", "--data-dir",
                                  data.string()},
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
    const int code = exit_code_of(child, "the script in a small tmpfs `" + script + "`");
    if (code == 97) return std::nullopt;
    return code;
}

// A disk that fills up during play: the coin total on screen never runs ahead of the file, the
// failure is logged once, the run ends non-zero, and what was saved before stays intact.
TEST_F(SavedProgress, AFullDiskNeverShowsCoinsThatWereNotSaved) {
    struct Way {
        const char* what;
        std::string wrap;  // runs the game command line given as $1
    };
    const fs::path disk = dir / "disk";
    fs::create_directories(disk);
    const std::string game = shell_quote(RAGBRAWL_BINARY) + " --headless --scene " + scene("coin_rain.json") +
                             " --seconds 20 --trace-prefs --dump-state " + shell_quote((dir / "dump.json").string());
    int ran = 0;
    for (const char* way : {"tmpfs", "file size limit"}) {
        SCOPED_TRACE(way);
        const bool tmpfs = std::string(way) == "tmpfs";
        const fs::path where = tmpfs ? disk / "data" : data;
        fs::remove_all(where);
        const std::string data_arg = " --data-dir " + shell_quote(where.string());
        const std::string outs = " >" + shell_quote((dir / "out").string()) + " 2>" + shell_quote((dir / "err").string());
        // The store starts with progress of its own, which must come through untouched.
        const std::string seed = shell_quote(RAGBRAWL_BINARY) + " prefs set score_Best 99" + data_arg + " && ";
        const std::string read_back = "; echo $? >" + shell_quote((dir / "code").string()) + "; " + shell_quote(RAGBRAWL_BINARY) +
                                      " prefs list" + data_arg + " >" + shell_quote((dir / "list").string());
        std::optional<int> script_code;
        if (tmpfs) {
            script_code = in_small_tmpfs(disk, "256k", seed + game + data_arg + outs + read_back);
            if (!script_code) continue;  // no mounts allowed here; the file size limit still runs
        } else {
            // Only the game gets the limit (200 KiB, in the 512-byte blocks of sh); SIGXFSZ is the game's to ignore.
            const std::string script = seed + "(ulimit -f 400; exec " + game + data_arg + ")" + outs + read_back;
            script_code = run_shell(script, dir / "script.out", dir / "script.err").code;
        }
        ++ran;
        ASSERT_EQ(script_code, 0) << slurp(dir / "err");
        const std::string out = slurp(dir / "out"), err = slurp(dir / "err");
        const int code = std::stoi(slurp(dir / "code"));
        EXPECT_NE(code, 0) << "a run that lost the disk under it must not report success\n" << err;
        EXPECT_EQ(count_of(err, "progress is not being saved"), 1u) << err;
        EXPECT_NE(err.find("progress not saved"), std::string::npos) << err;

        std::map<std::string, long long> stored;
        std::istringstream list(slurp(dir / "list"));
        for (std::string k; list >> k;) list >> stored[k];
        const std::map<std::string, long long> reported = traced(out);
        ASSERT_TRUE(reported.count("coins")) << out;
        EXPECT_EQ(stored["coins"], reported.at("coins")) << "the file holds exactly the coins reported as saved";
        EXPECT_EQ(stored["score_Best"], 99);
        EXPECT_NE(out.find("coins " + std::to_string(stored["coins"])), std::string::npos) << out;
        const std::optional<long long> shown = shown_coins(dir / "dump.json");
        ASSERT_TRUE(shown.has_value());
        EXPECT_LE(*shown, stored["coins"]) << "the score line shows coins the file does not hold";
        EXPECT_GT(stored["coins"], 0) << "nothing was saved before the disk filled up: the test proves little";
    }
    EXPECT_GT(ran, 0);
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
        {"--headless --seconds 0.2 --data-dir " + shell_quote((dir / "plain_file").string()), (dir / "plain_file").string()},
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
