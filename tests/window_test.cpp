// The real game window as a player sees and hears it: run under a (virtual) display, take a
// screenshot, and capture the sound through SDL's disk audio driver.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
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
#include <vector>

#include "main/replay.hpp"
#include "platform/services/prefs.hpp"
#include "process_support.hpp"
#include "sqlite_support.hpp"

using namespace ragbrawl;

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
        dir = fs::temp_directory_path() / ("ragbrawl-window-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        if (!dir.empty()) fs::remove_all(dir);
    }
    int run(const std::string& env, const std::string& args) {
        return run_shell(env + " " + shell_quote(RAGBRAWL_BINARY) + " --data-dir " +
                             shell_quote((dir / "data").string()) + " " + args,
                         dir / "out.txt", dir / "out.txt")
            .code;
    }
    std::string output() const { return slurp(dir / "out.txt"); }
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
    ASSERT_EQ(run(env, "--scene " + std::string(RAGBRAWL_ASSET_DIR) + "/../tests/data/hit_scene.json --seconds 1.5"), 0)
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

TEST_F(WindowTest, PortraitWindowTakesThePortraitLayout) {
    // 360x640 points: the menu's Shop button is 110 pixels wide (half a pixel per reference
    // pixel) in the top-right corner, under the sound and link buttons; the landscape layout
    // squeezed into this width would make it 62.
    const fs::path shot = dir / "portrait.png";
    ASSERT_EQ(run("", "--width 360 --height 640 --seconds 0.5 --screenshot " + shot.string()), 0) << output();
    Pixels px(shot);
    ASSERT_NE(px.s, nullptr) << IMG_GetError();
    ASSERT_EQ(px.s->w, 360);
    int first = px.s->w, last = -1, top = px.s->h;
    for (int y = 0; y < px.s->h / 4; ++y)
        for (int x = px.s->w / 2; x < px.s->w; ++x) {
            const SDL_Color c = px.at(x, y);
            if (c.r > 200 && c.g > 150 && c.b < 90) {  // the Shop button's gold
                first = std::min(first, x);
                last = std::max(last, x);
                top = std::min(top, y);
            }
        }
    ASSERT_GE(last, 0) << "no Shop button in the top-right corner";
    EXPECT_GE(last - first + 1, 100) << "the Shop button is not at its portrait size";
    EXPECT_GE(top, 50) << "the Shop button is not under the sound and link buttons";
}

// An X display of the test's own, so that nothing another run shows (on a display shared by
// several suites) can be taken for what this one shows.
struct PrivateDisplay {
    pid_t pid = -1;
    std::string name;  // ":N", empty when the server did not come up
    std::string error;
    explicit PrivateDisplay(const fs::path& log) {
        int ready[2];
        if (::pipe(ready) != 0) {
            error = "pipe failed";
            return;
        }
        // Xvfb picks a free display number and writes it to the pipe once it takes clients.
        pid = spawn({"/usr/bin/Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0", "1280x720x24",
                     "-nolisten", "tcp"},
                    log, log);
        ::close(ready[1]);
        if (pid < 0) {
            error = "cannot start Xvfb";
            ::close(ready[0]);
            return;
        }
        std::string got;
        const bool up = wait_until([&] {
            pollfd p{ready[0], POLLIN, 0};
            if (::poll(&p, 1, 0) <= 0) return false;
            char c = 0;
            if (::read(ready[0], &c, 1) != 1) return true;  // the server is gone
            if (c == '\n') return true;
            got += c;
            return false;
        });
        ::close(ready[0]);
        if (up && !got.empty())
            name = ":" + got;
        else
            error = "Xvfb did not come up: " + slurp(log);
    }
    ~PrivateDisplay() {
        if (pid <= 0) return;
        ::kill(pid, SIGTERM);  // it takes its lock file and socket along
        wait_for_exit(pid, "Xvfb, asked to end", std::chrono::seconds(10));
    }
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;
};

// A player who starts the game from the desktop never sees stderr: a data folder that cannot be
// used is also shown in a message box (found here among the display's windows by its title).
TEST_F(WindowTest, AnUnusableDataFolderIsShownInAMessageBox) {
    if (run_shell("command -v xwininfo", "/dev/null", "/dev/null").code != 0)
        GTEST_SKIP() << "xwininfo (x11-utils) missing";
    if (!fs::exists("/usr/bin/Xvfb")) GTEST_SKIP() << "Xvfb missing";
    const PrivateDisplay display(dir / "xvfb.txt");
    ASSERT_FALSE(display.name.empty()) << display.error;
    std::ofstream(dir / "plain_file") << "x";
    const std::string data = (dir / "plain_file" / "data").string();
    const ScopedEnv on_display("DISPLAY", display.name);
    // The box waits for a click: the game stays until the process group is killed.
    Child game(spawn({RAGBRAWL_BINARY, "--data-dir", data, "--seconds", "5"}, dir / "out.txt", dir / "out.txt"));
    ASSERT_TRUE(game.started());
    const std::string look =
        "xwininfo -display " + display.name + " -root -tree 2>/dev/null | grep -q 'Ragbrawl cannot start'";
    bool exited = false;
    int status = 0;
    const bool settled = wait_until([&] {
        exited = game.ended(status);
        return exited || run_shell(look, dir / "look.txt", dir / "look.txt").code == 0;
    });
    game.stop();
    EXPECT_TRUE(settled && !exited) << (exited ? "the game ended (status " + std::to_string(status) +
                                                     ") without a message box"
                                               : "no message box within " + shown_seconds(kChildDeadline))
                                    << " on " << display.name << "; the game wrote:\n"
                                    << output() << "\nXvfb wrote:\n"
                                    << slurp(dir / "xvfb.txt");
    EXPECT_NE(output().find(data), std::string::npos) << output();
}

// Saving that keeps failing shows a red warning across the top of the game, and the run that
// ends with unsaved progress says so.
TEST_F(WindowTest, UnsavedProgressShowsAWarning) {
    const fs::path file = prefs_file_in(dir / "data");
    PrefStore::open(file)->set_int("coins", 3);
    refuse_writes(file, "key = 'coins' AND value <> 3");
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
