// Where the game looks for its data folder and its settings: beside the binary in an installed
// tree, the build tree's link, --assets and --settings, the player's own settings file.
#include "main/locations.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "main/game_setup.hpp"
#include "process_support.hpp"

using namespace ragbrawl;

namespace fs = std::filesystem;

namespace {

// Gives each test an empty folder of its own under the system's temporary folder. The process id
// and the test's name in the path keep tests that run at the same time apart.
class Locations : public ::testing::Test {
protected:
    fs::path root = fs::temp_directory_path() / ("ragbrawl-locations-" + std::to_string(::getpid()) + "-" +
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    Locations() {
        // A process that was killed may have left a folder with the same id and name, so it is
        // cleared before use.
        fs::remove_all(root);
        fs::create_directories(root);
    }
    ~Locations() override { fs::remove_all(root); }

    void touch(const fs::path& file) {
        // An ofstream does not create missing folders, so the parents must exist first.
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "[]";
    }
    // Builds the least that counts as a data folder: a scenes/scenes.json file and a prefabs
    // folder. Returns its argument so that a test can make and name the folder in one line.
    fs::path data_dir(const fs::path& dir) {
        touch(dir / "scenes" / "scenes.json");
        fs::create_directories(dir / "prefabs");
        return dir;
    }
    // The message of the SetupError that `f` throws, or "" when it returns.
    template <class F>
    static std::string error_of(F f) {
        // Only SetupError is caught; another exception type passes through and fails the test.
        try {
            f();
        } catch (const SetupError& e) {
            return e.what();
        }
        return "";
    }
};

// The search works from the binary's path alone, so no binary is created. From prefix/bin/ragbrawl
// it tries prefix/share/ragbrawl first and then prefix/bin/assets.
TEST_F(Locations, FindsTheInstalledTreeBeforeTheBuildTreeLink) {
    const fs::path prefix = root / "prefix";
    const fs::path installed = data_dir(prefix / "share" / "ragbrawl");
    const fs::path linked = data_dir(prefix / "bin" / "assets");
    EXPECT_EQ(find_data_dir("", prefix / "bin" / "ragbrawl"), installed);
    // With the installed tree gone, the same call must fall back to the folder beside the binary.
    fs::remove_all(installed);
    EXPECT_EQ(find_data_dir("", prefix / "bin" / "ragbrawl"), linked);
    // A binary in a build folder next to the sources: only the link is there.
    const fs::path build = root / "build";
    const fs::path link_target = data_dir(root / "src" / "assets");
    fs::create_directories(build);
    fs::create_directory_symlink(link_target, build / "assets");
    // The result is the link's own path, not the src/assets folder it leads to.
    EXPECT_EQ(find_data_dir("", build / "ragbrawl"), build / "assets");
}

// A valid installed tree is present throughout, so an error for a bad --assets folder also shows
// that the search does not quietly fall back to another place.
TEST_F(Locations, GivenFolderWinsAndIsChecked) {
    const fs::path prefix = root / "prefix";
    data_dir(prefix / "share" / "ragbrawl");
    const fs::path mine = data_dir(root / "mine");
    EXPECT_EQ(find_data_dir(mine.string(), prefix / "bin" / "ragbrawl"), mine);

    touch(root / "scenes_only" / "scenes" / "scenes.json");
    touch(root / "a_file");
    fs::create_directories(root / "empty");
    // scenes.json is a folder here, which must count the same as a missing file.
    fs::create_directories(root / "dir_not_file" / "scenes" / "scenes.json");
    fs::create_directories(root / "dir_not_file" / "prefabs");
    struct Case {
        fs::path given;
        const char* says;
    } cases[] = {
        {root / "missing", "no such folder"},         {root / "a_file", "not a folder"},
        {root / "empty", "no scenes/scenes.json"},    {root / "dir_not_file", "no scenes/scenes.json"},
        {root / "scenes_only", "no prefabs/ folder"},
    };
    for (const Case& c : cases) {
        const std::string err = error_of([&] { find_data_dir(c.given.string(), prefix / "bin" / "ragbrawl"); });
        // The message must repeat the option with the folder as given, and then the reason, so the
        // player can see what to correct.
        EXPECT_NE(err.find("--assets " + c.given.string() + " is not a Ragbrawl data folder"), std::string::npos)
            << err;
        EXPECT_NE(err.find(c.says), std::string::npos) << c.given << ": " << err;
    }
}

// Both places derived from the binary's path must appear in the message, along with the option
// that gets round the search.
TEST_F(Locations, NoDataFolderNamesEveryPlaceTried) {
    const fs::path exe = root / "lonely" / "bin" / "ragbrawl";
    fs::create_directories(exe.parent_path());
    const std::string err = error_of([&] { find_data_dir("", exe); });
    EXPECT_NE(err.find((root / "lonely" / "share" / "ragbrawl").string() + ": no such folder"), std::string::npos)
        << err;
    EXPECT_NE(err.find((root / "lonely" / "bin" / "assets").string()), std::string::npos) << err;
    EXPECT_NE(err.find("--assets DIR"), std::string::npos) << err;

    // Without a path to the binary there is no place to derive, so the message has to say that
    // instead.
    const std::string unknown = error_of([&] { find_data_dir("", std::nullopt); });
    EXPECT_NE(unknown.find("own location is unknown"), std::string::npos) << unknown;
}

TEST_F(Locations, ThisProgramKnowsWhereItIs) {
    const std::optional<fs::path> exe = executable_path();
    ASSERT_TRUE(exe.has_value());
    EXPECT_TRUE(exe->is_absolute());
    // Compares the files themselves and not the spelling of their paths. /proc/self/exe is Linux's
    // link to the running program.
    EXPECT_TRUE(fs::equivalent(*exe, "/proc/self/exe"));
}

// The config folder is the base one, and the search adds ragbrawl/settings.json to it. A path
// given by option is returned even though nothing exists there, while the player's file counts
// only if it is present. The data folder's file is the last resort, returned here without having
// been created.
TEST_F(Locations, SettingsComeFromTheOptionThenThePlayersFileThenTheDataFolder) {
    const fs::path data = root / "data";
    const fs::path with_file = root / "config_with_file", without_file = root / "config_without_file";
    touch(with_file / "ragbrawl" / "settings.json");
    // The game's config folder exists but holds no settings file, so the folder alone must not
    // win.
    fs::create_directories(without_file / "ragbrawl");
    struct Case {
        std::string given;
        std::optional<fs::path> config;
        fs::path expected;
    } cases[] = {
        {"/elsewhere/s.json", with_file, "/elsewhere/s.json"},
        {"", with_file, with_file / "ragbrawl" / "settings.json"},
        {"", without_file, data / "settings.json"},
        {"", root / "config_missing", data / "settings.json"},
        {"", std::nullopt, data / "settings.json"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(find_settings_file(c.given, data, c.config), c.expected)
            << c.given << " " << c.config.value_or("(none)");
}

// The store pages go to the system's opener, so the settings hold only web addresses there.
TEST_F(Locations, StorePagesInTheSettingsMustBeWebAddresses) {
    struct Case {
        const char* url;
        bool accepted;
    };
    const Case cases[] = {
        {"https://example.com/ragbrawl", true},
        {"http://example.com", true},
        {"http://x", true},
        {"javascript:alert(1)", false},
        {"JavaScript://x", false},
        {"file:///etc/passwd", false},
        {"data:text/html,hi", false},
        {"https://", false},
        {"https:///path", false},
        {"https://a.example/ --x", false},
        {"https://a.example/\n", false},
        {"", false},
    };
    // The one file is rewritten for each case with the ad unit and a single store field. The
    // accepted cases therefore also show that leaving out the other field is no error.
    const fs::path file = root / "settings.json";
    for (const Case& c : cases)
        for (const char* field : {"own_store_url", "other_store_url"}) {
            SCOPED_TRACE(std::string(field) + " = " + c.url);
            // The temporary stream closes at the end of this statement, so the text is on disk
            // before load_settings reads it.
            std::ofstream(file) << nlohmann::json{{"ad_unit_id", "unit"}, {field, c.url}}.dump();
            const std::string error = error_of([&] { (void)load_settings(file); });
            if (c.accepted) {
                EXPECT_EQ(error, "");
                continue;
            }
            // The error must name both the file and the quoted field, since either store field can
            // be the bad one.
            EXPECT_NE(error.find(file.string()), std::string::npos) << error;
            EXPECT_NE(error.find(std::string("\"") + field + "\""), std::string::npos) << error;
        }
    // The ad unit is no address and keeps any text.
    std::ofstream(file) << R"({"ad_unit_id": "ca-app-pub/123 x"})";
    EXPECT_EQ(error_of([&] { (void)load_settings(file); }), "");
}

// Only an absolute XDG_CONFIG_HOME is used. A relative or empty one counts as unset and leads to
// .config under HOME; with HOME empty or unset as well, there is no folder at all.
TEST(DefaultConfigDir, FollowsXdgThenHome) {
    struct Case {
        std::optional<std::string> xdg, home;
        std::optional<fs::path> expected;
    };
    const Case cases[] = {
        {"/xdg/config", "/home/u", fs::path("/xdg/config")},
        {"relative/config", "/home/u", fs::path("/home/u/.config")},
        {"", "/home/u", fs::path("/home/u/.config")},
        {std::nullopt, "/home/u", fs::path("/home/u/.config")},
        {std::nullopt, "", std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    // Both variables start unset and each case sets both, so neither the machine's values nor the
    // previous case's take part.
    const ScopedEnv xdg("XDG_CONFIG_HOME", std::nullopt), home("HOME", std::nullopt);
    for (const Case& c : cases) {
        xdg.set(c.xdg);
        home.set(c.home);
        EXPECT_EQ(default_config_dir(), c.expected) << c.xdg.value_or("(unset)") << " " << c.home.value_or("(unset)");
    }
}

}  // namespace
