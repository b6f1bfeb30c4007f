// Device settings (master volume, one-time hints): their own small file beside the saved
// progress, written through on every change, damaged files moved aside and reported.
#include "platform/services/device_settings.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "main/game_session.hpp"
#include "platform/services/ads_recording.hpp"
#include "platform/services/audio_recording.hpp"
#include "platform/services/prefs.hpp"

using namespace ragbrawl;

namespace fs = std::filesystem;

namespace {
// Exercises DeviceSettings over a file, over a key-value area in memory and once through a whole
// game session. A test writes raw text or sets values, then often opens a second DeviceSettings on
// the same storage, so a value counts as saved when a fresh object reads it back. Dir names its
// directory after the process id and the running test and wipes it on entry and exit, so neither
// leftovers nor another process running at the same time can mix in.
struct Dir {
    fs::path path = fs::temp_directory_path() / ("ragbrawl_device_" + std::to_string(::getpid()) + "_" +
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    Dir() {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Dir() { fs::remove_all(path); }
    fs::path file() const { return path / DeviceSettings::kFileName; }
};
void write(const fs::path& f, const std::string& text) { std::ofstream(f, std::ios::binary) << text; }
}  // namespace

TEST(DeviceSettings, ValuesSurviveAReopenAndStayOutOfTheGameStore) {
    Dir d;
    {
        // The block ends this object's life before the second one opens the file, so the values
        // read below come from disk.
        DeviceSettings s;
        EXPECT_EQ(s.open(d.file()), "");
        EXPECT_EQ(s.get("volume", 1), 1);
        EXPECT_TRUE(s.set("volume", 0.3));
        EXPECT_TRUE(s.set("hint_steer_seen", 1));
    }
    DeviceSettings again;
    EXPECT_EQ(again.open(d.file()), "");
    EXPECT_DOUBLE_EQ(again.get("volume", 1), 0.3);
    EXPECT_EQ(again.get("hint_steer_seen", 0), 1);
    auto prefs = PrefStore::open(prefs_file_in(d.path));
    EXPECT_EQ(prefs->get_int("volume"), 0);
}

TEST(DeviceSettings, BadFilesAreMovedAsideAndReported) {
    // Three kinds of damage: text that does not parse, valid JSON that is no object, and an object
    // with a string where a number belongs.
    for (const char* text : {"{not json", "[1, 2]", "{\"volume\": \"loud\"}"}) {
        SCOPED_TRACE(text);
        Dir d;
        write(d.file(), text);
        DeviceSettings s;
        const std::string notice = s.open(d.file());
        EXPECT_NE(notice.find(d.file().string()), std::string::npos) << notice;
        EXPECT_EQ(s.get("volume", 1), 1) << "the defaults apply";
        EXPECT_TRUE(fs::exists(fs::path(d.file()) += ".damaged")) << "kept for a look, never deleted";
        // The damaged file is out of the way by now, so this save must leave a file that opens
        // without a notice.
        EXPECT_TRUE(s.set("volume", 0.5));
        DeviceSettings again;
        EXPECT_EQ(again.open(d.file()), "");
        EXPECT_DOUBLE_EQ(again.get("volume", 1), 0.5);
    }
}

TEST(DeviceSettings, NonFiniteValuesAreRefused) {
    DeviceSettings s;  // in memory
    EXPECT_TRUE(s.set("volume", 0.7));
    // JSON has no way to write NaN or infinity. A refused value returns false and leaves the
    // earlier 0.7 in place.
    EXPECT_FALSE(s.set("volume", std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(s.set("volume", std::numeric_limits<double>::infinity()));
    EXPECT_DOUBLE_EQ(s.get("volume", 1), 0.7);
    EXPECT_NE(s.last_error().find("finite"), std::string::npos);
}

TEST(DeviceSettings, SessionStartAppliesTheSavedVolume) {
    struct Case {
        const char* file;
        float volume;
    };
    // A saved volume outside 0..1 is clamped when the session starts, not rejected: 7 plays as 1.0
    // and -2 as 0.0, while 0.4 passes unchanged.
    for (const Case c :
         {Case{"{\"volume\": 0.4}", 0.4f}, Case{"{\"volume\": 7}", 1.0f}, Case{"{\"volume\": -2}", 0.0f}}) {
        SCOPED_TRACE(c.file);
        Dir d;
        write(d.path / DeviceSettings::kFileName, c.file);
        Options o;
        o.data_dir = d.path.string();
        o.asset_dir = RAGBRAWL_ASSET_DIR;
        RecordingAudio audio;
        RecordingAds ads;
        std::ostringstream err;
        auto session = GameSession::start(o, audio, ads, err);
        EXPECT_FLOAT_EQ(session->app->master_volume(), c.volume);
        // The audio side gets the product of both volumes: 0.4 saved and a listener volume of 1
        // give 0.4.
        EXPECT_FLOAT_EQ(audio.listener_volume, c.volume * session->app->listener_volume());
    }
}

// Where there is no file system (a browser), the settings are one value of a key-value area.
TEST(DeviceSettings, InAKeyValueAreaTheyPersistAndDamageIsKeptAside) {
    constexpr const char* kKey = "ragbrawl/device";
    MemoryArea area;
    {
        DeviceSettings s;
        EXPECT_EQ(s.open(area, kKey), "");
        EXPECT_TRUE(s.set("volume", 0.3));
    }
    DeviceSettings again;
    EXPECT_EQ(again.open(area, kKey), "");
    EXPECT_DOUBLE_EQ(again.get("volume", 1), 0.3);

    for (const char* text : {"{not json", "{\"volume\": \"loud\"}"}) {
        SCOPED_TRACE(text);
        MemoryArea damaged;
        damaged.values[kKey] = text;
        DeviceSettings s;
        const std::string notice = s.open(damaged, kKey);
        EXPECT_NE(notice.find("kept as 'ragbrawl/device.damaged'"), std::string::npos) << notice;
        EXPECT_EQ(damaged.values.at("ragbrawl/device.damaged"), text) << "kept byte for byte";
        EXPECT_EQ(s.get("volume", 1), 1) << "the defaults apply";
        EXPECT_TRUE(s.set("volume", 0.5));
        DeviceSettings later;
        EXPECT_EQ(later.open(damaged, kKey), "");
        EXPECT_DOUBLE_EQ(later.get("volume", 1), 0.5);
    }
}

TEST(DeviceSettings, AnAreaThatRefusesIsReportedAndThePlayKeepsItsValues) {
    MemoryArea area;
    area.values["ragbrawl/device"] = "{not json";
    // Refused writes block both the copy under the .damaged key and the later save. The broken
    // text then stays where it was, and set returns false yet still changes the value in memory,
    // unlike the refusal of a non-finite number.
    area.refuse_writes = "QuotaExceededError: the quota has been exceeded";
    DeviceSettings s;
    const std::string notice = s.open(area, "ragbrawl/device");
    EXPECT_NE(notice.find("they stay in place"), std::string::npos) << notice;
    EXPECT_EQ(area.values.at("ragbrawl/device"), "{not json") << "damage that cannot be kept aside is left alone";
    EXPECT_FALSE(s.set("volume", 0.2));
    EXPECT_NE(s.last_error().find("QuotaExceededError"), std::string::npos) << s.last_error();
    EXPECT_DOUBLE_EQ(s.get("volume", 1), 0.2) << "the running game keeps the new value";

    MemoryArea off;
    // A refused read is reported by open as well, and the object stays usable with its defaults.
    off.refuse_reads = "SecurityError: storage is disabled";
    DeviceSettings unread;
    EXPECT_NE(unread.open(off, "ragbrawl/device").find("cannot be read (SecurityError"), std::string::npos);
    EXPECT_EQ(unread.get("volume", 1), 1);
}
