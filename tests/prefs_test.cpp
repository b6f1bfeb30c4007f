/*
 * Tests an integer key-value store kept in an SQLite file, together with its browser-document
 * variant, the default data folder and the command that lists, gets and sets keys. A fixture gives
 * each of its tests a private temporary folder, and a test typically opens a store, writes, closes
 * it and opens it again, so that the second set of reads comes from storage instead of memory.
 * Crash and start-up behaviour is driven through forked children that report by signal or exit
 * code. Damage is covered by a parameterised suite whose cases each build one bad file and name
 * the reason expected in the notice. Refused and locked writes are provoked from outside the
 * store, then lifted to check that pending values land.
 */
#include "platform/services/prefs.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <regex>
#include <sstream>

#include "main/prefs_command.hpp"
#include "platform/device/key_value_area.hpp"
#include "platform/services/prefs_keyvalue.hpp"
#include "process_support.hpp"
#include "run/saved_keys.hpp"
#include "sqlite_support.hpp"

using namespace ragbrawl;

namespace fs = std::filesystem;

namespace {

constexpr std::int32_t int_min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t int_max = std::numeric_limits<std::int32_t>::max();
// The browser-style store is seeded, opened and decoded under this one key, so the three uses in
// the range test must agree on it.
constexpr const char* kDocumentKey = "ragbrawl/prefs";

using Entries = std::vector<std::pair<std::string, std::int32_t>>;

// Counts overlapping matches, because the search resumes one character after the previous hit:
// "aa" occurs twice in "aaa". An empty part matches at each position including the end, so it
// gives the text length plus one.
std::size_t count_in(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Binary mode keeps the bytes as they are on disk, which the before-and-after comparisons rely on.
// A file that cannot be opened gives an empty string, not an error.
std::string read_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary, so it is flushed and closed at the end of the statement and the next
// line can already open the file. Existing contents are replaced.
void write_bytes(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// Produces the 15-character local-time form that the fixture's file-name pattern expects, such as
// 20240131-235959. The decoy test depends on it matching the stamp the store itself uses; a
// different format or time zone would leave the store's first choice of name free.
std::string damage_stamp(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return stamp;
}

// Runs the action and hands back the text of the PrefError it throws. If nothing is thrown, a
// non-fatal failure is recorded and an empty string returned, so the caller's loop carries on.
// Other exception types pass through to the test framework.
std::string pref_error_message(const std::function<void()>& action) {
    try {
        action();
    } catch (const PrefError& e) {
        return e.what();
    }
    ADD_FAILURE() << "expected a PrefError";
    return {};
}

class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        // The process id and a random number together keep test processes that run at the same
        // time out of each other's folders.
        dir_ = fs::temp_directory_path() /
               ("ragbrawl-prefs-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
        fs::create_directories(dir_);
        // Only a path at this point: a test either lets the store create the file or puts its own
        // bytes there first.
        file_ = prefs_file_in(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        // The overload taking an error code is used so that a failed clean-up does not throw and
        // fail a test that has already passed.
        fs::remove_all(dir_, ec);
    }

    // Moved-aside copies of the store (not their -wal/-shm siblings).
    std::vector<fs::path> damaged_copies() const {
        // The whole file name has to match, so a name with "-wal" after the stamp is left out,
        // while an optional counter such as "-2" is accepted.
        static const std::regex name(R"(prefs\.sqlite3\.damaged-\d{8}-\d{6}(-\d+)?)");
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(dir_))
            if (std::regex_match(entry.path().filename().string(), name)) found.push_back(entry.path());
        // Directory iteration has no defined order, so sorting gives callers a stable one.
        std::sort(found.begin(), found.end());
        return found;
    }

    fs::path dir_;
    fs::path file_;
};

// Writes extreme values and awkward keys, then compares the full listing both before closing and
// after reopening. The folders a and b do not exist beforehand, so opening must create them too.
TEST_F(PrefsTest, ValuesSurviveReopenAndUnwrittenKeysReadZero) {
    const fs::path nested = dir_ / "a" / "b" / "prefs.sqlite3";
    const std::vector<std::pair<std::string, std::int32_t>> writes = {
        {"volume", 3},
        {"lowest", int_min},
        {"highest", int_max},
        {"minus_one", -1},
        {"zero", 0},
        {"", 41},
        {"it's'); DROP TABLE prefs; --", 5},
        {"ключ 🎮", -300},
        {std::string("a\0b", 3), 9},
        {"a", 10},
        {"volume", 8},  // overwrite: last write wins
    };
    // Leaves out the final write, which repeats "volume", and patches the two entries that get
    // overwritten: index 0 becomes 8, and index 5, the empty key, becomes 42 through the later
    // write with an empty view. Sorting then puts the pairs in the key order that list() is
    // expected to return.
    std::vector<std::pair<std::string, std::int32_t>> expected(writes.begin(), writes.end() - 1);
    expected[0].second = 8;
    expected[5].second = 42;
    std::sort(expected.begin(), expected.end());

    {
        auto store = PrefStore::open(nested);
        EXPECT_TRUE(store->notice().empty());
        EXPECT_EQ(store->get_int("volume"), 0);
        // Checked after the read above, so it also shows that reading a missing key does not
        // create it.
        EXPECT_FALSE(store->has("volume"));
        for (const auto& [key, value] : writes) store->set_int(key, value);
        store->set_int(std::string_view(), 42);  // empty view with no data pointer is still the key ""
        EXPECT_EQ(store->list(), expected);
    }
    // The first store was closed at the end of its scope, so what is read from here on has come
    // back from the file.
    auto store = PrefStore::open(nested);
    EXPECT_TRUE(store->notice().empty());
    EXPECT_EQ(store->list(), expected);
    for (const auto& [key, value] : expected) {
        EXPECT_EQ(store->get_int(key), value) << key;
        EXPECT_TRUE(store->has(key)) << key;
    }
    EXPECT_EQ(store->get_int("never_written"), 0);
    EXPECT_FALSE(store->has("never_written"));
    // The key "a", zero byte, "b" was written. If the zero byte were dropped on the way, this
    // lookup would find it; if the key were cut there, it would collide with "a" and the listing
    // would differ.
    EXPECT_FALSE(store->has("ab"));
}

TEST_F(PrefsTest, WritesSurviveTheProcessBeingKilled) {
    // The child must not return into the test framework, or the remaining tests would run twice.
    // It therefore leaves by SIGKILL, or by _exit with 3 after an exception and 4 if the signal
    // somehow did not end it.
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        try {
            auto store = PrefStore::open(file_);
            store->set_int("progress", 12);
            store->set_int("progress", 13);
            store->set_int("coins", -5);
            ::raise(SIGKILL);  // while the store is still open
        } catch (...) {
            ::_exit(3);
        }
        ::_exit(4);
    }
    // Requiring death by SIGKILL proves that the three writes finished without an exception and
    // that no destructor ran to close the store in an orderly way.
    const std::optional<int> status = wait_for_exit(child, "the writer that kills itself");
    ASSERT_TRUE(status && WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL)
        << "child status " << status.value_or(-1);
    // Nothing was checkpointed: the writes live only in the log, which belongs to the store.
    EXPECT_TRUE(fs::exists(file_.string() + "-wal"));

    // This open has to recover the values from the log left by the killed process, and must treat
    // that as normal: no notice is expected.
    auto store = PrefStore::open(file_);
    EXPECT_TRUE(store->notice().empty());
    EXPECT_EQ(store->get_int("progress"), 13);
    EXPECT_EQ(store->get_int("coins"), -5);
}

// A log cut short (a crash of the machine, a copy that stopped early) is not something SQLite
// can tell from a log that simply ends: what it loses is what had not been folded back into the
// file yet. The log is folded back from 8 pages on, and by the save itself at 32 pages when saves
// come too fast for that (as here): a cut log loses at most the last 32 saves.
TEST_F(PrefsTest, ACutLogLosesAtMostTheLastFewSaves) {
    // With these numbers the reopened store must hold at least 100 - 32 = 68, whatever is cut from
    // the log.
    constexpr int kSaves = 100;
    constexpr int kMostLost = 32;
    const std::string log = file_.string() + "-wal";
    struct Cut {
        const char* what;
        std::function<std::uintmax_t(std::uintmax_t)> keep;  // bytes kept of a log this long
    };
    // The cuts run from nothing left to one byte missing. 32 bytes is the length of SQLite's log
    // header, so that case keeps a valid start with no page after it, and the last case leaves the
    // final page record incomplete.
    const Cut cuts[] = {
        {"emptied", [](std::uintmax_t) { return 0; }},
        {"header only", [](std::uintmax_t) { return 32; }},
        {"half", [](std::uintmax_t size) { return size / 2; }},
        {"last byte missing", [](std::uintmax_t size) { return size - 1; }},
    };
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(cut.what);
        // Starts each cut from an empty folder; otherwise the 100 saved by the previous round
        // would still be in the file and hide a loss.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        const pid_t child = ::fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            try {
                auto store = PrefStore::open(file_);
                // The value saved is the number of the save, so the value read back tells directly
                // how many saves survived: 70 would mean the last 30 were lost.
                for (int coins = 1; coins <= kSaves; ++coins) store->set_int("coins", coins);
                ::raise(SIGKILL);  // no fold-back on close
            } catch (...) {
                ::_exit(3);
            }
            ::_exit(4);
        }
        const std::optional<int> status = wait_for_exit(child, "the saving child");
        ASSERT_TRUE(status && WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL);
        ASSERT_TRUE(fs::exists(log));
        const std::uintmax_t size = fs::file_size(log);
        // A log record is a 4096-byte page plus a 24-byte header, after one 32-byte file header.
        // The limit is thus 33 records, 33 * 4120 + 32 = 135992 bytes, one record more than the 32
        // pages at which a save folds the log back.
        EXPECT_LE(size, 33u * (4096 + 24) + 32) << "the log grew beyond its bound";
        // The cut comes after the writer is dead and before anyone reopens the file, so no live
        // connection holds state about the longer log.
        fs::resize_file(log, cut.keep(size));

        auto store = PrefStore::open(file_);
        // A shortened log must not be taken for damage: the file stays in place and the user is
        // told nothing.
        EXPECT_EQ(store->notice(), "");
        EXPECT_GE(store->get_int("coins"), kSaves - kMostLost);
        EXPECT_LE(store->get_int("coins"), kSaves);
    }
}

// A write the storage refuses stays pending: the game reads the new value, the file keeps the
// old one, the failure is reported once, and everything lands together once the storage
// accepts writes again.
TEST_F(PrefsTest, FailedWriteStaysPendingAndLandsLater) {
    // The temporary store is destroyed at the end of the statement, so the value 1 is in the file
    // before writes start being refused.
    PrefStore::open(file_)->set_int("locked", 1);
    // The condition covers keys that begin with "locked" unless the value is 1. Both "locked" = 2
    // and "locked_new" = 4 are refused, while "free" would be accepted on its own.
    refuse_writes(file_, "key LIKE 'locked%' AND value <> 1");

    auto store = PrefStore::open(file_);
    ASSERT_TRUE(store->notice().empty());
    // With no waiting time, a retry is due as soon as retry_if_due() is called, so the test needs
    // no sleep.
    store->set_retry_interval(std::chrono::milliseconds(0));
    store->set_int("locked", 2);
    EXPECT_EQ(store->get_int("locked"), 2);
    // get_int() answers with the pending value and stored_int() with what the file holds; the two
    // differ exactly because the save failed.
    EXPECT_EQ(store->stored_int("locked"), 1);
    EXPECT_TRUE(store->unsaved("locked"));
    EXPECT_NE(store->save_error().find("'locked'"), std::string::npos) << store->save_error();
    EXPECT_NE(store->save_error().find("refused_by_test"), std::string::npos) << store->save_error();
    // Taking the line also consumes it. The later call, made after another failed flush, has to
    // come back empty.
    const std::optional<std::string> first = store->take_status_line();
    ASSERT_TRUE(first.has_value());
    EXPECT_NE(first->find("not being saved"), std::string::npos) << *first;

    // Later writes join the pending ones: one commit, all or nothing.
    store->set_int("free", 3);
    store->set_int("locked_new", 4);
    // "free" is held back as well, although nothing refuses it, because it shares a commit with
    // the refused keys. That makes three unsaved keys: locked, free and locked_new.
    EXPECT_FALSE(store->flush());
    EXPECT_EQ(store->unsaved_count(), 3u);
    EXPECT_FALSE(store->take_status_line().has_value()) << "the failure is reported once";
    // A second, read-only store sees only what was committed, so it shows the old value and
    // neither of the new keys.
    EXPECT_EQ(PrefStore::open(file_, PrefStore::Access::ReadOnly)->list(),
              (std::vector<std::pair<std::string, std::int32_t>>{{"locked", 1}}));

    allow_writes(file_);
    store->retry_if_due();
    EXPECT_FALSE(store->unsaved());
    EXPECT_EQ(store->stored_int("locked"), 2);
    EXPECT_TRUE(store->save_error().empty());
    // Recovery counts as a change of state and produces one more line, after the single line for
    // the failure.
    const std::optional<std::string> again = store->take_status_line();
    ASSERT_TRUE(again.has_value());
    EXPECT_NE(again->find("again"), std::string::npos) << *again;
    // Closes the old store before the next one opens, so the final listing cannot come from values
    // still held in memory.
    store.reset();

    store = PrefStore::open(file_);
    EXPECT_EQ(store->list(),
              (std::vector<std::pair<std::string, std::int32_t>>{{"free", 3}, {"locked", 2}, {"locked_new", 4}}));
}

// Whatever stands in the way is refused with a message naming it; nothing there is moved, read
// as a store or written beside, and no file appears next to a link's target.
TEST_F(PrefsTest, UnusablePathThrowsNamingIt) {
    write_bytes(dir_ / "plain_file", "x");
    write_bytes(dir_ / "target", "precious");
    fs::create_directories(dir_ / "a_folder");
    // Opening a pipe for reading can block until a writer appears, so the store has to recognise
    // the file type before it opens the path.
    ASSERT_EQ(::mkfifo((dir_ / "a_pipe").c_str(), 0644), 0);
    fs::create_symlink("/dev/null", dir_ / "to_null");
    fs::create_symlink(dir_ / "target", dir_ / "to_target");
    // Such files could already be there for reasons unrelated to this test, so their absence is
    // checked at the end only if they were absent now.
    const bool null_siblings_before = fs::exists("/dev/null-journal") || fs::exists("/dev/null-wal");
    // SQLite's limit on a path, with room for the "-journal" name beside it.
    const std::size_t longest = 504;
    // Builds a store path of exactly the requested length. For 504, the 14 characters of
    // "/prefs.sqlite3" leave 490 for the folder. From a 40-character base the loop adds four steps
    // of 101, reaching 444, and the last name gets 490 - 444 - 1 = 45 letters. Using several names
    // keeps each one at 100 characters or fewer, below the usual file-name limit.
    const auto long_folder = [&](std::size_t file_length) {
        fs::path p = dir_;
        const std::size_t folder_length = file_length - std::string("/prefs.sqlite3").size();
        while (p.string().size() + 101 < folder_length) p /= std::string(100, 'd');
        p /= std::string(folder_length - p.string().size() - 1, 'e');
        return prefs_file_in(p);
    };
    struct Case {
        const char* what;
        fs::path file;
        std::string message;  // besides the path
    };
    // The expected texts are fragments, since the path is checked separately. The last case is one
    // character over the limit and so pins the boundary together with the 504-character path that
    // must work at the end of the test.
    const Case cases[] = {
        {"a file where the folder should be", dir_ / "plain_file" / "prefs.sqlite3", "cannot create folder"},
        {"a folder", dir_ / "a_folder", "is a folder, not a plain file"},
        {"a named pipe", dir_ / "a_pipe", "is a named pipe, not a plain file"},
        {"a link to /dev/null", dir_ / "to_null", "is a symbolic link to /dev/null, not a plain file"},
        {"a link to a file", dir_ / "to_target", "is a symbolic link to " + (dir_ / "target").string()},
        {"a path too long for SQLite", long_folder(longest + 1),
         "is 505 characters long; the store can use at most 504: choose a data folder with a shorter path"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const PrefStore::Access access : {PrefStore::Access::ReadWrite, PrefStore::Access::ReadOnly}) {
            // The folder message belongs to an attempt to create the folder, and that is expected
            // only from a read-write open.
            if (access == PrefStore::Access::ReadOnly && c.message == "cannot create folder") continue;
            const std::string message = pref_error_message([&] { PrefStore::open(c.file, access); });
            EXPECT_NE(message.find(c.file.string()), std::string::npos) << message;
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
        }
    }
    EXPECT_EQ(read_bytes(dir_ / "plain_file"), "x");
    EXPECT_EQ(read_bytes(dir_ / "target"), "precious");
    EXPECT_TRUE(fs::is_directory(dir_ / "a_folder"));
    EXPECT_TRUE(fs::is_fifo(dir_ / "a_pipe"));
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        EXPECT_FALSE(fs::exists(dir_.string() + "/target" + suffix)) << suffix;
    if (!null_siblings_before) {
        EXPECT_FALSE(fs::exists("/dev/null-journal"));
        EXPECT_FALSE(fs::exists("/dev/null-wal"));
    }
    // Being refused is different from being damaged: none of these paths may trigger the moving
    // aside that a broken store file gets.
    EXPECT_TRUE(damaged_copies().empty());

    // The longest path SQLite can take still works.
    const fs::path longest_file = long_folder(longest);
    // Guards the helper itself: a path that came out shorter would let the next lines pass without
    // testing the limit.
    ASSERT_EQ(longest_file.string().size(), longest);
    PrefStore::open(longest_file)->set_int("coins", 3);
    EXPECT_EQ(PrefStore::open(longest_file)->get_int("coins"), 3);
}

// Stored values outside the ranges the game registers read as the nearest valid value and are
// named once in the notice, the same in the SQLite file and in the browser's document; nothing
// is written back until the game saves that key, and writes beyond a range store its nearest end.
TEST_F(PrefsTest, OutOfRangeValuesReadAsTheNearestValidValueInEitherStore) {
    // Covers both directions and the boundary: values below the range, one just above it
    // (715827883 against a maximum of 715827882), one inside it (score_Best) and one key without a
    // range (volume).
    const std::map<std::string, std::int32_t> hand_edited = {
        {"coins", -5},
        {"score_Best", 40},
        {"player_0_Stats_HP", 715827883},
        {"player_0_Stats_Stamina", int_min},
        {"soundOnOff", 2},
        {"rate", -1},
        {"volume", -9},  // a key the game does not know stays as it is
    };
    // Written in key order because it is compared directly with list().
    const Entries read = {{"coins", 0},
                          {"player_0_Stats_HP", 715827882},
                          {"player_0_Stats_Stamina", 0},
                          {"rate", 0},
                          {"score_Best", 40},
                          {"soundOnOff", 1},
                          {"volume", -9}};
    MemoryArea area;
    area.values[kDocumentKey] = encode_pref_document(hand_edited);
    {
        // No ranges have been set on this store, so set_int() puts the values into the file
        // unchanged. The inner scope closes it before the checks open it again.
        auto store = PrefStore::open(file_);
        for (const auto& [key, value] : hand_edited) store->set_int(key, value);
    }
    // Each function opens its store afresh over the same contents, so one body of checks can run
    // on both kinds.
    const std::function<std::unique_ptr<PrefStore>()> stores[] = {
        [&] { return PrefStore::open(file_); },
        [&] { return open_keyvalue_store(area, kDocumentKey); },
    };
    for (const auto& open : stores) {
        auto store = open();
        SCOPED_TRACE(store->path().string());
        // Merely opening the store raises no notice; the out-of-range values are reported once
        // keep_in_ranges() has been called.
        ASSERT_EQ(store->notice(), "");
        store->keep_in_ranges(kSavedKeys);
        EXPECT_EQ(store->list(), read);
        // Even the stored value is reported within the range, although the storage still holds -5.
        // Nothing counts as unsaved, because the correction applies to reading and is not a
        // pending write.
        EXPECT_EQ(store->stored_int("coins"), 0);
        EXPECT_FALSE(store->unsaved());
        const std::string& notice = store->notice();
        EXPECT_NE(notice.find(store->path().string()), std::string::npos) << notice;
        // A count of exactly one catches both a missing value and one reported twice.
        for (const char* part :
             {"'coins' -5 as 0 (0 to 2147483647)", "'player_0_Stats_HP' 715827883 as 715827882",
              "'player_0_Stats_Stamina' -2147483648 as 0", "'soundOnOff' 2 as 1 (0 to 1)", "'rate' -1 as 0 (0 to 1)"})
            EXPECT_EQ(count_in(notice, part), 1u) << part << " in " << notice;
        EXPECT_EQ(notice.find("score_Best"), std::string::npos) << notice;
        EXPECT_EQ(notice.find("volume"), std::string::npos) << notice;

        // The writes are moved to the nearest end too: 7 becomes 1 and -4 becomes 0. "volume" has
        // no range, so 12345 is kept.
        store->set_int("rate", 7);
        store->set_int("player_0_Stats_Stamina", -4);
        store->set_int("volume", 12345);
        EXPECT_FALSE(store->unsaved());
        EXPECT_EQ(store->get_int("rate"), 1);
        EXPECT_EQ(store->get_int("player_0_Stats_Stamina"), 0);
        EXPECT_EQ(store->get_int("volume"), 12345);
    }
    // Only the keys written since reached the storage; the rest is as it was edited.
    EXPECT_EQ(PrefStore::open(file_)->get_int("coins"), -5);
    // This store is opened without ranges and so shows the raw contents: rate went from -1 to 1
    // through the write above, while coins was never saved again.
    EXPECT_EQ(PrefStore::open(file_)->get_int("rate"), 1);
    std::map<std::string, std::int32_t> document;
    // An empty result means the document was decoded; otherwise the result describes a problem and
    // the map could not be relied on below.
    ASSERT_EQ(decode_pref_document(area.values[kDocumentKey], document), std::nullopt);
    EXPECT_EQ(document["coins"], -5);
    EXPECT_EQ(document["rate"], 1);
}

// Two stores opened under the same special name must not share data, and the name must not be
// taken as a file in the working folder.
TEST_F(PrefsTest, MemoryStoresArePrivateAndLeaveNoFile) {
    auto first = PrefStore::open(":memory:");
    auto second = PrefStore::open(":memory:");
    first->set_int("k", int_min);
    EXPECT_EQ(first->get_int("k"), int_min);
    EXPECT_FALSE(second->has("k"));
    EXPECT_EQ(first->path(), fs::path(":memory:"));
    EXPECT_FALSE(fs::exists(":memory:"));
}

struct DamageCase {
    // Becomes part of the test's name, so it must be unique among the cases and use only letters,
    // digits and underscores.
    std::string name;
    std::function<void(const fs::path&)> make;
    std::string reason;  // part of the notice that says what was wrong
};

// Cases that append to this start from a table the store accepts, so what they add is the only
// thing wrong. The key column has no NOT NULL, and SQLite then allows NULL in a text primary key,
// which the null_key case needs.
const std::string prefs_table = "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL);";

std::vector<DamageCase> damage_cases() {
    // The statements are captured by value because the returned function runs long after this call
    // has ended.
    const auto sql = [](std::string statements) {
        return [statements](const fs::path& file) { raw_exec(file, statements); };
    };
    std::string garbage;
    // Adds up to 6090 bytes, more than a 4096-byte page, whereas the short case has four bytes,
    // fewer than an SQLite header. Both must be recognised as no database.
    for (int i = 0; i < 200; ++i) garbage += "not a database, just words " + std::to_string(i) + "\n";
    return {
        {"garbage", [garbage](const fs::path& f) { write_bytes(f, garbage); }, "not a database"},
        {"short_garbage", [](const fs::path& f) { write_bytes(f, "oops"); }, "not a database"},
        {"other_table", sql("CREATE TABLE settings(name TEXT, level INTEGER); INSERT INTO settings VALUES('x', 1);"),
         "no prefs table"},
        {"wrong_columns",
         sql("CREATE TABLE prefs(key TEXT PRIMARY KEY, value TEXT NOT NULL); INSERT INTO prefs VALUES('a', 'b');"),
         "wrong columns"},
        {"text_value", sql(prefs_table + "INSERT INTO prefs VALUES('volume', 7), ('name', 'abc');"),
         "'name' is not an integer"},
        {"real_value", sql(prefs_table + "INSERT INTO prefs VALUES('ratio', 1.5);"), "'ratio' is not an integer"},
        {"beyond_int32", sql(prefs_table + "INSERT INTO prefs VALUES('big', 2147483648);"),
         "(2147483648) is outside the 32-bit range"},
        {"below_int32", sql(prefs_table + "INSERT INTO prefs VALUES('small', -2147483649);"),
         "outside the 32-bit range"},
        {"null_key", sql(prefs_table + "INSERT INTO prefs VALUES(NULL, 1);"), "not text"},
        {"blob_key", sql(prefs_table + "INSERT INTO prefs VALUES(X'00ff', 1);"), "not text"},
        // Anything beside the table and its index could change or hide what the game saves: a
        // trigger that zeroes the coins on every save, a view, another table or index.
        {"trigger",
         sql(prefs_table + "INSERT INTO prefs VALUES('coins', 75);"
                           "CREATE TRIGGER zero AFTER UPDATE ON prefs BEGIN UPDATE prefs SET value = 0 "
                           "WHERE key = 'coins'; END;"),
         "it holds trigger 'zero' besides the prefs table"},
        {"view", sql(prefs_table + "CREATE VIEW coins AS SELECT value FROM prefs WHERE key = 'coins';"),
         "it holds view 'coins' besides the prefs table"},
        {"other_table_beside", sql(prefs_table + "CREATE TABLE notes(text TEXT);"),
         "it holds table 'notes' besides the prefs table"},
        {"extra_index", sql(prefs_table + "CREATE INDEX by_value ON prefs(value);"),
         "it holds index 'by_value' besides the prefs table"},
        {"corrupt_page",
         [](const fs::path& f) {
             std::string rows = prefs_table + "BEGIN;";
             // Putting the 1000 inserts in one transaction avoids a commit for each row; the
             // number makes the table span several pages.
             for (int i = 0; i < 1000; ++i) rows += "INSERT INTO prefs VALUES('key" + std::to_string(i) + "', 1);";
             raw_exec(f, rows + "COMMIT;");
             std::string bytes = read_bytes(f);
             // Makes sure the second page exists before it is overwritten. A failed assertion here
             // leaves only this function, so the test that calls it has to check for that.
             ASSERT_GE(bytes.size(), 3 * 4096u);
             // Overwrites bytes 4096 to 8191, the second page. The first page with the header and
             // schema stays valid, so the file still opens as a database and the fault shows only
             // when its contents are read.
             std::fill(bytes.begin() + 4096, bytes.begin() + 2 * 4096, '\xAB');
             write_bytes(f, bytes);
         },
         "malformed"},
    };
}

// Found by the test framework through the type's namespace, so messages show the case name instead
// of a dump of the struct.
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class DamagedPrefsTest : public PrefsTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedPrefsTest, IsMovedAsideIntactAndAFreshStoreStarts) {
    GetParam().make(file_);
    // A fatal assertion inside make() only returned from that function; without this check the
    // test would go on with a file that was not prepared.
    ASSERT_FALSE(HasFatalFailure());
    // Has to be read before the store opens, since opening moves the file away and puts a new one
    // in its place.
    const std::string original = read_bytes(file_);

    auto store = PrefStore::open(file_);
    const auto copies = damaged_copies();
    ASSERT_EQ(copies.size(), 1u);
    // Compared inside EXPECT_TRUE so that a mismatch does not print whole binary files into the
    // test log.
    EXPECT_TRUE(read_bytes(copies[0]) == original) << "moved copy differs from the damaged file";
    const std::string& notice = store->notice();
    // The trailing space matters: the moved copy's path starts with the same characters, so
    // without it the copy's own name would satisfy this check.
    EXPECT_NE(notice.find(file_.string() + " "), std::string::npos) << notice;
    EXPECT_NE(notice.find(copies[0].string()), std::string::npos) << notice;
    EXPECT_NE(notice.find(GetParam().reason), std::string::npos) << notice;

    EXPECT_TRUE(store->list().empty());
    store->set_int("volume", 4);
    store.reset();
    store = PrefStore::open(file_);
    // The second open finds a healthy store, so the notice is not repeated and no further copy is
    // made.
    EXPECT_TRUE(store->notice().empty()) << store->notice();
    EXPECT_EQ(store->get_int("volume"), 4);
    EXPECT_EQ(damaged_copies().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedPrefsTest, ::testing::ValuesIn(damage_cases()),
                         [](const ::testing::TestParamInfo<DamageCase>& param) { return param.param.name; });

TEST_F(PrefsTest, DamagedFileTakesItsLogAlongAndAvoidsTakenNames) {
    // Keeping the log leaves a database whose contents are split over two files. Moving only the
    // main one would separate it from its log.
    raw_exec(file_, "PRAGMA journal_mode=WAL; CREATE TABLE settings(level INTEGER); INSERT INTO settings VALUES(6);",
             /*keep_wal=*/true);
    const std::string wal = file_.string() + "-wal";
    ASSERT_GT(fs::file_size(wal), 0u);
    const std::string main_bytes = read_bytes(file_);
    const std::string wal_bytes = read_bytes(wal);
    // Take the plain names for this second and the next ones so a counter has to be added.
    const std::time_t now = std::time(nullptr);
    std::vector<fs::path> decoys;
    // Occupies the names for the current second and the next two. If the store opens one second
    // from now, it still meets a decoy and has to choose another name.
    for (int s = 0; s < 3; ++s) {
        decoys.push_back(file_.string() + ".damaged-" + damage_stamp(now + s));
        write_bytes(decoys.back(), "decoy");
    }

    auto store = PrefStore::open(file_);
    std::vector<fs::path> copies = damaged_copies();
    // The decoys match the same name pattern as a real copy, so they are taken out to leave the
    // one file the store moved.
    std::erase_if(copies,
                  [&](const fs::path& p) { return std::find(decoys.begin(), decoys.end(), p) != decoys.end(); });
    ASSERT_EQ(copies.size(), 1u);
    const fs::path moved = copies[0];
    // The first counter tried after a taken name is 2, not 1.
    EXPECT_EQ(moved.filename().string().substr(moved.filename().string().size() - 2), "-2");
    EXPECT_NE(store->notice().find(moved.string()), std::string::npos) << store->notice();
    for (const fs::path& decoy : decoys) EXPECT_EQ(read_bytes(decoy), "decoy");
    EXPECT_TRUE(read_bytes(moved) == main_bytes) << "moved file differs";
    // SQLite looks for a log under the database's full name plus "-wal", so the log has to follow
    // the new name, counter included. The bytes are compared before the copy is opened below,
    // because opening and closing it can fold the log in and remove it.
    EXPECT_TRUE(read_bytes(moved.string() + "-wal") == wal_bytes) << "moved log differs";
    EXPECT_TRUE(store->list().empty());
    store.reset();

    // The moved copy is still readable together with its log.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(moved.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT level FROM settings", -1, &stmt, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    // Reading the 6 back shows that the copy and its log still work as a pair under the new name.
    EXPECT_EQ(sqlite3_column_int(stmt, 0), 6);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

TEST(DefaultDataDir, FollowsXdgThenHomeThenWorkingFolder) {
    struct Case {
        std::optional<std::string> xdg, home;
        fs::path expected;
    };
    // A relative or empty XDG_DATA_HOME is passed over in favour of HOME, and an empty HOME counts
    // as a missing one. In the cases, nullopt means the variable is not set at all, which is
    // distinct from being set to an empty string.
    const Case cases[] = {
        {"/xdg/data", "/home/u", "/xdg/data/ragbrawl"},
        {"relative/data", "/home/u", "/home/u/.local/share/ragbrawl"},
        {"", "/home/u", "/home/u/.local/share/ragbrawl"},
        {std::nullopt, "/home/u", "/home/u/.local/share/ragbrawl"},
        {std::nullopt, "", "./ragbrawl-data"},
        {std::nullopt, std::nullopt, "./ragbrawl-data"},
    };
    const ScopedEnv xdg("XDG_DATA_HOME", std::nullopt), home("HOME", std::nullopt);
    for (const Case& c : cases) {
        // Both variables are put into the case's state before each call, so the values of the
        // account running the tests cannot affect the result.
        xdg.set(c.xdg);
        home.set(c.home);
        EXPECT_EQ(default_data_dir(), c.expected) << c.xdg.value_or("(unset)") << " " << c.home.value_or("(unset)");
    }
    EXPECT_EQ(prefs_file_in("/d"), fs::path("/d/prefs.sqlite3"));
}

// Runs the command on a fresh, identically filled store for each case and checks the exit code,
// both outputs and what the file holds afterwards.
TEST_F(PrefsTest, CommandHandlesGoodAndBadArguments) {
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string out;
        std::string err_part;  // must appear in err ("" = err must be empty)
        std::int32_t coins_after;
    };
    // Values pass three checks in turn, each with its own message: a whole decimal number, then
    // the 32-bit range, then the key's range. So -2147483648 fails on the range of coins,
    // -2147483649 on the 32-bit range, and a long run of digits ending in x as no number at all.
    const Case cases[] = {
        {{"list"}, 0, "coins 7\nrate 1\n", "", 7},
        {{"get", "coins"}, 0, "7\n", "", 7},
        {{"get", "score_Best"}, 0, "0\n", "", 7},  // a key the game saves, never written
        {{"set", "coins", "2147483647"}, 0, "", "", int_max},
        {{"set", "coins", "0"}, 0, "", "", 0},
        {{"set", "coins", "007"}, 0, "", "", 7},
        // Each key takes only the values the game can hold.
        {{"set", "coins", "-12"}, 2, "", "value -12 is outside the range of coins (0 to 2147483647)", 7},
        {{"set", "coins", "-2147483648"}, 2, "", "outside the range of coins", 7},
        {{"set", "player_0_Stats_HP", "-1"}, 2, "", "outside the range of player_0_Stats_HP (0 to 715827882)", 7},
        {{"set", "player_0_Stats_HP", "715827883"}, 2, "", "(0 to 715827882)", 7},
        {{"set", "player_0_Stats_HP", "715827882"}, 0, "", "", 7},
        {{"set", "player_0_Stats_Stamina", "429496730"}, 2, "", "(0 to 429496729)", 7},
        {{"set", "soundOnOff", "2"}, 2, "", "outside the range of soundOnOff (0 to 1)", 7},
        {{"set", "rate", "-1"}, 2, "", "outside the range of rate (0 to 1)", 7},
        {{"set", "rate", "1"}, 0, "", "", 7},
        {{}, 2, "", "usage:", 7},
        {{"frob"}, 2, "", "'frob'", 7},
        {{"list", "extra"}, 2, "", "usage:", 7},
        {{"get"}, 2, "", "usage:", 7},
        {{"get", "a", "b"}, 2, "", "usage:", 7},
        {{"get", ""}, 2, "", "KEY must not be empty", 7},
        {{"set", "coins"}, 2, "", "usage:", 7},
        {{"set", "coins", "1", "2"}, 2, "", "usage:", 7},
        {{"set", "coins", "12x"}, 2, "", "\"12x\" is not a whole decimal number", 7},
        {{"set", "coins", ""}, 2, "", "\"\" is not a whole decimal number", 7},
        {{"set", "coins", " 5"}, 2, "", "\" 5\"", 7},
        {{"set", "coins", "1.5"}, 2, "", "\"1.5\"", 7},
        {{"set", "coins", "-"}, 2, "", "\"-\"", 7},
        {{"set", "coins", "2147483648"}, 2, "", "\"2147483648\" is outside the 32-bit range", 7},
        {{"set", "coins", "-2147483649"}, 2, "", "\"-2147483649\" is outside", 7},
        {{"set", "coins", "99999999999999999999x"}, 2, "", "not a whole decimal number", 7},
        // Only the keys the game saves can be set; the refusal lists them and shows the key safely.
        {{"set", "volume", "1"},
         2,
         "",
         "unknown key 'volume' (the game saves: coins, score_Best, player_0_Stats_HP, "
         "player_0_Stats_Stamina, soundOnOff, rate)",
         7},
        {{"set", "Coins", "1"}, 2, "", "unknown key 'Coins'", 7},
        {{"set", "coins ", "1"}, 2, "", "unknown key 'coins '", 7},
        {{"set", "my key", "1"}, 2, "", "unknown key 'my key'", 7},
        {{"set", "co\tins\x1b[2J", "1"}, 2, "", "unknown key 'co\\x09ins\\x1b[2J'", 7},
        {{"set", "", "1"}, 2, "", "unknown key ''", 7},
        {{"set", "score_Best", "12"}, 0, "", "", 7},
        // Reading takes the same keys: a misspelt one is an error, not a silent 0.
        {{"get", "nosuch"},
         2,
         "",
         "unknown key 'nosuch' (the game saves: coins, score_Best, player_0_Stats_HP, "
         "player_0_Stats_Stamina, soundOnOff, rate)",
         7},
        {{"get", "Coins"}, 2, "", "unknown key 'Coins'", 7},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A folder of its own keeps a case's successful set from changing the starting values of
        // the next one.
        const fs::path data = dir_ / ("case" + std::to_string(n++));
        {
            // The scope closes this store before the command opens the same file. The 7 is what
            // coins must still be after a refused command.
            auto store = PrefStore::open(prefs_file_in(data));
            store->set_int("coins", 7);
            store->set_int("rate", 1);
        }
        std::ostringstream out, err;
        const std::string label = ::testing::PrintToString(c.args);
        EXPECT_EQ(run_prefs_command(c.args, data, kSavedKeys, out, err), c.code) << label << ": " << err.str();
        EXPECT_EQ(out.str(), c.out) << label;
        if (c.err_part.empty()) {
            EXPECT_EQ(err.str(), "") << label;
        } else {
            EXPECT_NE(err.str().find(c.err_part), std::string::npos) << label << ": " << err.str();
        }
        // Each refusal has to show the usage text as well as its specific message.
        if (c.code == 2) {
            EXPECT_NE(err.str().find("usage:"), std::string::npos) << label;
        }
        EXPECT_EQ(PrefStore::open(prefs_file_in(data))->get_int("coins"), c.coins_after) << label;
    }
}

TEST_F(PrefsTest, CommandReportsStoreErrorsAndNotices) {
    write_bytes(dir_ / "not_a_folder", "x");
    std::ostringstream out, err;
    // A data folder that is a plain file is unusable: a usage error naming it.
    EXPECT_EQ(run_prefs_command({"list"}, dir_ / "not_a_folder", kSavedKeys, out, err), 2);
    EXPECT_NE(err.str().find((dir_ / "not_a_folder").string()), std::string::npos) << err.str();

    write_bytes(file_, "definitely not a database file, just some text that is long enough");
    std::ostringstream out2, err2;
    // A damaged store is not a failure of the command: it answers 0 from the fresh store on its
    // normal output, exits with 0, and names the moved copy on the error output.
    EXPECT_EQ(run_prefs_command({"get", "coins"}, dir_, kSavedKeys, out2, err2), 0);
    EXPECT_EQ(out2.str(), "0\n");
    ASSERT_EQ(damaged_copies().size(), 1u);
    EXPECT_NE(err2.str().find(damaged_copies()[0].string()), std::string::npos) << err2.str();
}

}  // namespace

namespace {

// Holds SQLite's write lock on a store file from another connection, as a backup tool or a
// stuck process would.
struct WriteLockHolder {
    // Null means there is nothing to release, which lets the destructor run after an explicit
    // release().
    sqlite3* db = nullptr;
    explicit WriteLockHolder(const fs::path& file) {
        sqlite3_open(file.c_str(), &db);
        // Takes the write lock at once; a plain BEGIN would wait until the first statement and
        // leave the file unlocked.
        sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
    }
    // Can be called twice: the commit is skipped for a null handle, and SQLite defines closing a
    // null handle as doing nothing.
    void release() {
        if (db) sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        db = nullptr;
    }
    ~WriteLockHolder() { release(); }
};

}  // namespace

// A store file locked by someone else: writes are kept in memory instead of blocking or failing
// the caller, and land once the lock is gone.
TEST_F(PrefsTest, WritesWhileTheFileIsLockedLandAfterwards) {
    PrefStore::open(file_)->set_int("coins", 10);
    // Opened before the lock is taken, so the test concerns saving on a locked file and not
    // opening one.
    auto store = PrefStore::open(file_);
    WriteLockHolder lock(file_);
    EXPECT_NO_THROW(store->set_int("coins", 11));
    EXPECT_NO_THROW(store->set_int("coins", 12));
    EXPECT_EQ(store->get_int("coins"), 12);
    lock.release();
    EXPECT_NO_THROW(store.reset());  // the last save on the way out lands now
    EXPECT_EQ(PrefStore::open(file_)->get_int("coins"), 12);
}

// Several keys written in one batch reach the file together or not at all.
TEST_F(PrefsTest, ABatchCommitsAllItsKeysOrNone) {
    PrefStore::open(file_)->set_int("coins", 30);
    // Only "level" is refused, so if "coins" also fails to reach the file, the batch is the
    // reason.
    refuse_writes(file_, "key = 'level'");
    auto store = PrefStore::open(file_);
    {
        // The returned object keeps the batch open for as long as it lives, so it needs a name;
        // its destruction at the closing brace triggers the save.
        const PrefStore::Batch purchase = store->batch();
        store->set_int("coins", 24);
        {
            const PrefStore::Batch inner = store->batch();  // nested batches join the outer one
            store->set_int("level", 3);
        }
        EXPECT_TRUE(store->unsaved("coins")) << "nothing commits before the outer batch ends";
    }
    // The outer batch has ended by now and its commit was refused because of "level". "coins"
    // therefore stays pending with it, and the file keeps 30.
    EXPECT_TRUE(store->unsaved("coins"));
    EXPECT_EQ(store->stored_int("coins"), 30);
    EXPECT_EQ(PrefStore::open(file_, PrefStore::Access::ReadOnly)->list(),
              (std::vector<std::pair<std::string, std::int32_t>>{{"coins", 30}}));

    allow_writes(file_);
    // Both keys were kept in memory, so one flush now writes them together without the game
    // setting them again.
    EXPECT_TRUE(store->flush());
    EXPECT_EQ(PrefStore::open(file_, PrefStore::Access::ReadOnly)->list(),
              (std::vector<std::pair<std::string, std::int32_t>>{{"coins", 24}, {"level", 3}}));
}

// Processes opening a store that does not exist yet, all at the same moment, all get a working
// store: creating the table is not a race.
TEST_F(PrefsTest, StoresOpenedAtOnceOnANewFileAllWork) {
    // Whether the processes really collide depends on timing, so the attempt is repeated, with a
    // folder that does not exist yet in each round.
    for (int round = 0; round < 6; ++round) {
        const fs::path file = dir_ / ("round" + std::to_string(round)) / "prefs.sqlite3";
        // Serves as a starting gate. Nothing is ever written: the children block in read() until
        // the last write end is closed, which is why each child first closes its own copy of that
        // end.
        int go[2];
        ASSERT_EQ(::pipe(go), 0);
        std::vector<pid_t> children;
        for (int i = 0; i < 8; ++i) {
            const pid_t child = ::fork();
            ASSERT_NE(child, -1);
            if (child == 0) {
                ::close(go[1]);
                char c;
                (void)::read(go[0], &c, 1);  // all start when the pipe closes
                try {
                    auto store = PrefStore::open(file);
                    // Each child writes a different key, so a lost write shows up as a missing
                    // entry in the final count.
                    store->set_int("key" + std::to_string(i), i);
                    store.reset();
                    ::_exit(PrefStore::open(file)->get_int("key" + std::to_string(i)) == i ? 0 : 2);
                } catch (const std::exception& e) {
                    // Assertions made in a child would not reach the parent's results, so the
                    // child prints the reason and reports by exit code: 0 for success, 1 for an
                    // exception, 2 for a wrong value read back.
                    std::fprintf(stderr, "child %d: %s\n", i, e.what());
                    ::_exit(1);
                }
            }
            children.push_back(child);
        }
        ::close(go[0]);
        ::close(go[1]);
        // Waiting comes after the parent has closed its ends of the pipe; the other way round, the
        // children would wait for the gate and the parent for the children.
        for (pid_t child : children)
            EXPECT_EQ(exit_code(wait_for_exit(child, "a store opener")), 0) << "round " << round;
        EXPECT_EQ(PrefStore::open(file)->list().size(), 8u);
    }
}
