// The real game window as a player sees and hears it: run under a (virtual) display, take a
// screenshot, and capture the sound through SDL's disk audio driver.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "main/replay.hpp"
#include "platform/services/prefs.hpp"

using namespace ragbrawl;

extern char** environ;

namespace fs = std::filesystem;

namespace {

bool have_display() {
    const char* d = std::getenv("DISPLAY");
    return d && *d;
}

struct WindowTest : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        if (!have_display()) GTEST_SKIP() << "no display (tools/test.sh runs the suite under Xvfb)";
        dir = fs::temp_directory_path() /
              ("ragbrawl-window-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        if (!dir.empty()) fs::remove_all(dir);
    }
    int run(const std::string& env, const std::string& args) {
        const std::string cmd = env + " " + RAGBRAWL_BINARY + " --data-dir " + (dir / "data").string() + " " + args +
                                " >" + (dir / "out.txt").string() + " 2>&1";
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string output() const {
        std::ifstream in(dir / "out.txt");
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

struct Pixels {
    SDL_Surface* s = nullptr;
    explicit Pixels(const fs::path& png) {
        if (SDL_Surface* raw = IMG_Load(png.c_str())) {
            s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(raw);
        }
    }
    ~Pixels() { SDL_FreeSurface(s); }
    SDL_Color at(int x, int y) const {
        const auto* p = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }
};

}  // namespace

TEST_F(WindowTest, FightSceneShowsTheArenaAndTheHud) {
    const fs::path shot = dir / "shot.png";
    ASSERT_EQ(run("", "--autopilot --seconds 2.5 --screenshot " + shot.string() + " --at 2"), 0) << output();
    Pixels px(shot);
    ASSERT_NE(px.s, nullptr) << IMG_GetError();
    EXPECT_GE(px.s->w, 640);
    // Not blank: many distinct colours across the frame.
    std::vector<std::uint32_t> seen;
    for (int y = 0; y < px.s->h; y += 7)
        for (int x = 0; x < px.s->w; x += 7) {
            const SDL_Color c = px.at(x, y);
            const std::uint32_t key = (c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3);
            if (std::find(seen.begin(), seen.end(), key) == seen.end()) seen.push_back(key);
        }
    EXPECT_GT(seen.size(), 40u) << "the frame has hardly any colours: blank?";
    // The hit-point readout sits top-left in white text.
    int bright = 0;
    for (int y = 0; y < px.s->h / 10; ++y)
        for (int x = 0; x < px.s->w / 4; ++x) {
            const SDL_Color c = px.at(x, y);
            bright += c.r > 220 && c.g > 220 && c.b > 220;
        }
    EXPECT_GT(bright, 100) << "no HUD text in the top-left corner";
}

// A timeline's device events join the window's own and go through the same mapping: Escape
// pressed on frame 30 of the fight quits the game there.
TEST_F(WindowTest, ATimelinesKeysReachTheGameThroughTheWindowsMapping) {
    const fs::path timeline = dir / "keys.json", rec = dir / "run.replay";
    std::ofstream(timeline) << R"({"version": 1, "frames": [{"frame": 30, "key_down": ["Escape"]}]})";
    ASSERT_EQ(run("", "--seconds 20 --input " + timeline.string() + " --record " + rec.string()), 0) << output();
    const Replay played = Replay::load(rec);
    ASSERT_EQ(played.frames.size(), 31u) << "the run ends on the frame Escape went down";
    EXPECT_TRUE(played.frames.back().input.escape_down);
}

TEST_F(WindowTest, AStrikeIsAudible) {
    const fs::path raw = dir / "audio.raw";
    const std::string env = "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + raw.string();
    ASSERT_EQ(run(env, "--scene " + std::string(RAGBRAWL_ASSET_DIR) + "/../tests/data/hit_scene.json --seconds 1.5"),
              0)
        << output();
    std::ifstream in(raw, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) GTEST_SKIP() << "SDL's disk audio driver wrote nothing here: " << output();
    std::size_t loud = 0;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto sample = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[i]) |
                                                      static_cast<std::uint8_t>(bytes[i + 1]) << 8);
        loud += sample > 2000 || sample < -2000;
    }
    EXPECT_GT(loud, 200u) << "the strike made no sound";
}

TEST_F(WindowTest, ProfileReportsWhenTheWindowCloses) {
    ASSERT_EQ(run("", "--autopilot --seconds 1 --profile"), 0) << output();
    EXPECT_NE(output().find("profile over 60 frames"), std::string::npos) << output();
}

TEST_F(WindowTest, PhoneSizedWindowShowsTheHudAndTheFirstRunHint) {
    const fs::path shot = dir / "phone.png";
    ASSERT_EQ(run("", "--width 844 --height 390 --seconds 1.5 --screenshot " + shot.string()), 0) << output();
    Pixels px(shot);
    ASSERT_NE(px.s, nullptr) << IMG_GetError();
    int hud = 0, hint = 0;
    for (int y = 0; y < px.s->h; ++y)
        for (int x = 0; x < px.s->w; ++x) {
            const SDL_Color c = px.at(x, y);
            const bool white = c.r > 220 && c.g > 220 && c.b > 220;
            hud += white && y < px.s->h / 8 && x < px.s->w / 4;
            hint += white && y > px.s->h * 3 / 4 && x > px.s->w / 4 && x < px.s->w * 3 / 4;
        }
    EXPECT_GT(hud, 60) << "no hp readout top-left";
    EXPECT_GT(hint, 300) << "no first-run hint along the bottom";
}

// A player who starts the game from the desktop never sees stderr: a data folder that cannot be
// used is also shown in a message box (found here among the display's windows by its title).
TEST_F(WindowTest, AnUnusableDataFolderIsShownInAMessageBox) {
    if (std::system("command -v xwininfo >/dev/null 2>&1") != 0) GTEST_SKIP() << "xwininfo (x11-utils) missing";
    std::ofstream(dir / "plain_file") << "x";
    const std::string data = (dir / "plain_file" / "data").string();
    const std::string log = (dir / "out.txt").string();
    const char* args[] = {RAGBRAWL_BINARY, "--data-dir", data.c_str(), "--seconds", "5", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // SDL may show the box from a child process of its own: a process group takes both down.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    pid_t pid = -1;
    ASSERT_EQ(::posix_spawn(&pid, RAGBRAWL_BINARY, &actions, &attr, const_cast<char* const*>(args), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    bool shown = false, exited = false;
    int status = 0;
    for (int i = 0; i < 300 && !shown && !exited; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        shown = std::system("xwininfo -root -tree 2>/dev/null | grep -q 'Ragbrawl cannot start'") == 0;
        exited = ::waitpid(pid, &status, WNOHANG) == pid;
    }
    ::kill(-pid, SIGKILL);  // the box waits for a click
    if (!exited) ::waitpid(pid, &status, 0);
    EXPECT_TRUE(shown) << "no message box; the game wrote:\n" << output();
    EXPECT_NE(output().find(data), std::string::npos) << output();
}

// Saving that keeps failing shows a red warning across the top of the game, and the run that
// ends with unsaved progress says so.
TEST_F(WindowTest, UnsavedProgressShowsAWarning) {
    const fs::path file = prefs_file_in(dir / "data");
    PrefStore::open(file)->set_int("coins", 3);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TRIGGER refuse BEFORE UPDATE ON prefs BEGIN SELECT RAISE(ABORT, 'refused'); END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    const fs::path shot = dir / "shot.png";
    EXPECT_EQ(run("", "--scene " + std::string(RAGBRAWL_ASSET_DIR) + "/../tests/data/coin_rain.json --seconds 4 " +
                          "--screenshot " + shot.string() + " --at 3.5"),
              1)
        << output();
    EXPECT_NE(output().find("progress not saved"), std::string::npos) << output();
    Pixels px(shot);
    ASSERT_NE(px.s, nullptr) << IMG_GetError();
    int red = 0;
    for (int y = 0; y < px.s->h / 12; ++y)
        for (int x = px.s->w / 3; x < px.s->w * 2 / 3; ++x) {
            const SDL_Color c = px.at(x, y);
            red += c.r > 150 && c.g < 60 && c.b < 60;
        }
    EXPECT_GT(red, 500) << "no warning banner at the top of the screen";
}

TEST_F(WindowTest, CrowdRunsReportTheirFrameTimesOnEitherRenderer) {
    for (const std::string driver : {"software", ""}) {
        SCOPED_TRACE(driver.empty() ? "default renderer" : driver);
        const std::string env = driver.empty() ? "" : "SDL_RENDER_DRIVER=" + driver;
        ASSERT_EQ(run(env, "--autopilot --bots 3 --seconds 0.5 --frame-stats"), 0) << output();
        const std::string out = output();
        EXPECT_NE(out.find("frame times over 30 frames"), std::string::npos) << out;
        if (!driver.empty()) {
            EXPECT_NE(out.find("renderer " + driver), std::string::npos) << out;
        }
        EXPECT_NE(out.find("whole frame: median "), std::string::npos) << out;
        EXPECT_NE(out.find("95th percentile"), std::string::npos) << out;
    }
}
