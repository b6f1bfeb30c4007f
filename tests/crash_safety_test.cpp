// Saved progress under SIGKILL: a coin-heavy headless run of the real game is killed at random
// moments. After every kill the store must pass SQLite's integrity check, open cleanly, and hold
// every write the game had reported as committed ("pref KEY VALUE" from --trace-prefs).
// RAGBRAWL_KILL_COUNT sets the number of kills (tools/kill-test.sh runs many).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/services/prefs.hpp"
#include "process_support.hpp"

using namespace ragbrawl;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

int kill_count() {
    if (const char* n = std::getenv("RAGBRAWL_KILL_COUNT"); n && *n) return std::max(1, std::atoi(n));
    return 20;
}

struct KilledRun {
    std::map<std::string, long long> last;  // last committed value per key, as reported
    std::optional<long long> first_coins;   // the run's first reported coin total
    bool killed = false;                    // by our SIGKILL (not an exit of its own)
    bool gave_up = false;                   // killed without ever seeing a coin written
    std::string stderr_text;
};

// Complete "pref KEY VALUE" lines only: a line cut by the kill was never fully reported.
void parse_trace(const std::string& out, KilledRun& run) {
    std::size_t start = 0;
    for (std::size_t nl; (nl = out.find('\n', start)) != std::string::npos; start = nl + 1) {
        const std::string line = out.substr(start, nl - start);
        if (line.rfind("pref ", 0) != 0) continue;
        const std::size_t space = line.rfind(' ');
        const std::string key = line.substr(5, space - 5);
        const long long value = std::stoll(line.substr(space + 1));
        if (key == "coins" && !run.first_coins) run.first_coins = value;
        run.last[key] = value;
    }
}

// Starts the game with stdout on a pipe and kills it `delay` after its first reported coin
// (or after its start when `from_start`), then reads what it printed before dying.
KilledRun run_and_kill(const std::vector<std::string>& args, const fs::path& err_file, bool from_start,
                       std::chrono::milliseconds delay) {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[1]);
    posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawnattr_t attr;  // a group of its own, for the deadline's kill
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[1]);
    if (rc != 0) {
        ::close(pipe_fds[0]);
        throw std::runtime_error("cannot start " + args[0]);
    }

    const Clock::time_point started = Clock::now();
    // Only a guard against a game that never writes; no result depends on it.
    const Clock::time_point give_up = started + kChildDeadline;
    std::optional<Clock::time_point> kill_at;
    if (from_start) kill_at = started + delay;
    bool sent = false, gave_up = false;
    std::string out;
    char buf[4096];
    for (;;) {
        pollfd p{pipe_fds[0], POLLIN, 0};
        ::poll(&p, 1, 2);
        if (p.revents & (POLLIN | POLLHUP)) {
            const ssize_t n = ::read(pipe_fds[0], buf, sizeof buf);
            if (n <= 0) break;  // the game is gone and everything it wrote has been read
            out.append(buf, static_cast<std::size_t>(n));
            if (!kill_at && out.find("pref coins ") != std::string::npos) kill_at = Clock::now() + delay;
        }
        const Clock::time_point now = Clock::now();
        if (!sent && ((kill_at && now >= *kill_at) || now >= give_up)) {
            ::kill(-pid, SIGKILL);
            sent = true;
            gave_up = !kill_at;
        }
    }
    ::close(pipe_fds[0]);
    const int status = wait_for_exit(pid, "the killed game").value_or(0);

    KilledRun run;
    run.killed = sent && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    run.gave_up = gave_up;
    std::ifstream err(err_file);
    std::stringstream ss;
    ss << err.rdbuf();
    run.stderr_text = ss.str();
    parse_trace(out, run);
    return run;
}

struct DbState {
    bool exists = false;
    std::string integrity;
    std::map<std::string, long long> values;
};

// Reads the store through a plain SQLite connection, as any tool would after the crash.
DbState read_db(const fs::path& file) {
    DbState s;
    if (!fs::exists(file)) return s;
    s.exists = true;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        s.integrity = std::string("cannot open: ") + sqlite3_errmsg(db);
        sqlite3_close(db);
        return s;
    }
    const auto each = [&](const char* sql, auto&& row) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
            sqlite3_finalize(st);
            return false;
        }
        while (sqlite3_step(st) == SQLITE_ROW) row(st);
        sqlite3_finalize(st);
        return true;
    };
    each("PRAGMA integrity_check", [&](sqlite3_stmt* st) {
        if (!s.integrity.empty()) s.integrity += "; ";
        s.integrity += reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    });
    // A kill during the very first start may leave a file without the table yet.
    each("SELECT key, value FROM prefs", [&](sqlite3_stmt* st) {
        s.values[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] = sqlite3_column_int64(st, 1);
    });
    sqlite3_close(db);
    return s;
}

}  // namespace

TEST(CrashSafety, KilledCoinRainKeepsEveryReportedCoin) {
    struct TempDir {
        fs::path path = fs::temp_directory_path() / ("ragbrawl-kill-" + std::to_string(::getpid()));
        TempDir() {
            fs::remove_all(path);
            fs::create_directories(path);
        }
        ~TempDir() {
            std::error_code ec;
            fs::remove_all(path, ec);
        }
    } temp;
    const fs::path& dir = temp.path;
    const fs::path data = dir / "data";
    const fs::path file = prefs_file_in(data);
    const std::string scene = RAGBRAWL_ASSET_DIR "/../tests/data/coin_rain.json";

    std::mt19937 plan(20240611);
    long long stored_coins = 0;  // what the store held after the previous kill
    int runs_with_coins = 0;
    const int kills = kill_count();
    for (int i = 0; i < kills; ++i) {
        SCOPED_TRACE("kill " + std::to_string(i));
        // Mostly kills in the middle of the coin stream; every fourth one lands anywhere from
        // the start (opening the store, loading the scene, the first commits).
        const bool from_start = i % 4 == 3;
        const auto delay =
            std::chrono::milliseconds(std::uniform_int_distribution<int>(0, from_start ? 150 : 250)(plan));
        const std::vector<std::string> args = {RAGBRAWL_BINARY, "--headless",  "--scene",      scene,
                                               "--seconds",     "1000000",     "--seed",       std::to_string(i + 1),
                                               "--data-dir",    data.string(), "--trace-prefs"};
        const KilledRun run = run_and_kill(args, dir / "stderr", from_start, delay);
        ASSERT_TRUE(run.killed && !run.gave_up)
            << (run.gave_up ? "the game reported no coin within " + shown_seconds(kChildDeadline)
                            : std::string("the game ended on its own"))
            << "; stderr:\n"
            << run.stderr_text;

        const DbState db = read_db(file);
        if (!db.exists) {
            EXPECT_TRUE(run.last.empty()) << "writes were reported but there is no store file";
            continue;
        }
        ASSERT_EQ(db.integrity, "ok");
        for (const auto& [key, value] : run.last) {
            ASSERT_TRUE(db.values.count(key)) << "reported key " << key << " is missing";
            EXPECT_GE(db.values.at(key), value) << "committed write of " << key << " lost";
        }
        const long long coins = db.values.count("coins") ? db.values.at("coins") : 0;
        if (run.first_coins) {
            ++runs_with_coins;
            // The run went on from the saved total.
            EXPECT_EQ(*run.first_coins, stored_coins + 1);
        }
        // At most one write can have committed without being reported before the kill.
        const long long reported = run.last.count("coins") ? run.last.at("coins") : stored_coins;
        EXPECT_GE(coins, reported);
        EXPECT_LE(coins, reported + 1);

        // The game's own open path agrees and finds nothing to move aside.
        auto store = PrefStore::open(file);
        EXPECT_EQ(store->notice(), "");
        EXPECT_EQ(store->get_int("coins"), coins);
        stored_coins = coins;
        if (HasFailure()) break;
    }
    EXPECT_GT(runs_with_coins, 0);
    EXPECT_GT(stored_coins, 0);
}
