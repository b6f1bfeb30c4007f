// Saved progress in a key-value area (the browser's local storage), under the same store as the
// desktop's: one document per area, a batch written whole, refusals pending like a full disk,
// damaged documents copied aside and reported.
#include "platform/services/prefs_keyvalue.hpp"

#include <gtest/gtest.h>

#include <ctime>
#include <limits>
#include <map>
#include <string>

#include "platform/device/key_value_area.hpp"
#include "platform/services/prefs.hpp"

using namespace ragbrawl;

namespace {

// Both ends of the 32-bit range serve as ordinary values in the round trip below, while the damage
// cases use 2147483648 and -2147483649, each one step past an end.
constexpr std::int32_t int_min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t int_max = std::numeric_limits<std::int32_t>::max();
constexpr const char* kKey = "ragbrawl/prefs";
// The time in these names comes from fixed_now. The first copy made in a given second has no
// counter, and later ones count from -2, so a change to the clock or the naming must be made here
// too.
constexpr const char* kAside = "ragbrawl/prefs.damaged-20261230-123456";
constexpr const char* kAside2 = "ragbrawl/prefs.damaged-20261230-123456-2";
constexpr const char* kAside3 = "ragbrawl/prefs.damaged-20261230-123456-3";

// 2026-12-30 12:34:56 local time, so the names of set-aside documents are known.
std::time_t fixed_now() {
    // tm counts years from 1900 and months from 0, so 2026 is stored as 126 and December as 11.
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 30;
    t.tm_hour = 12;
    t.tm_min = 34;
    t.tm_sec = 56;
    // A negative value leaves mktime to work out whether daylight saving applies. A fixed 0 could
    // shift the hour in zones that have summer time in December, and the expected names would no
    // longer match.
    t.tm_isdst = -1;
    return std::mktime(&t);
}

using Entries = std::vector<std::pair<std::string, std::int32_t>>;

// The store keeps working on the caller's area, so the area has to outlive it. Calling this again
// on the same area stands for a restart of the game.
std::unique_ptr<PrefStore> open(MemoryArea& area) { return open_keyvalue_store(area, kKey, fixed_now); }

// Decodes what the area really holds, bypassing the store and its pending values. at() throws if
// no document has been written yet, which fails the test.
std::map<std::string, std::int32_t> stored(const MemoryArea& area) {
    std::map<std::string, std::int32_t> out;
    // The decoder returns an empty optional on success, so a value here means the document was
    // rejected.
    EXPECT_FALSE(decode_pref_document(area.values.at(kKey), out).has_value());
    return out;
}

TEST(KeyValuePrefs, WritesAndBatchesLandWholeInOneDocument) {
    MemoryArea area;
    {
        auto s = open(area);
        EXPECT_TRUE(s->list().empty());
        EXPECT_TRUE(s->notice().empty());
        // Each write is a batch of its own: every later one keeps what the earlier ones wrote.
        s->set_int("score_Best", 7);
        s->set_int("coins", 12);
        {
            // The batch is written when this object goes out of scope. Until then the area still
            // has 12 for coins, although 9 has already been set.
            auto batch = s->batch();
            s->set_int("coins", 9);
            s->set_int("player_0_Stats_HP", int_max);
            s->set_int("rate", int_min);
            EXPECT_EQ(stored(area).at("coins"), 12) << "nothing of a batch is written before it ends";
        }
        EXPECT_EQ(area.values.size(), 1u) << "one document under one key";
        EXPECT_FALSE(s->unsaved());
    }
    // The first store is gone by now, so this list can only come from the document. Entries come
    // back sorted by key, which puts score_Best last although it was written first.
    auto again = open(area);
    EXPECT_EQ(again->list(),
              (Entries{{"coins", 9}, {"player_0_Stats_HP", int_max}, {"rate", int_min}, {"score_Best", 7}}));
}

TEST(KeyValuePrefs, ARefusedWriteStaysPendingAndLandsLater) {
    MemoryArea area;
    auto s = open(area);
    // With no waiting time a retry is due at once, so retry_if_due below acts without the test
    // having to sleep.
    s->set_retry_interval(std::chrono::milliseconds(0));
    s->set_int("coins", 5);
    // Held as a copy, not a reference, because a reference would follow the stored text and the
    // comparison below could never fail.
    const std::string before = area.values.at(kKey);
    // A non-empty text makes the area refuse writes and give that text as the reason; clearing it
    // lifts the refusal.
    area.refuse_writes = "QuotaExceededError: the quota has been exceeded.";
    {
        auto batch = s->batch();
        s->set_int("coins", 8);
        s->set_int("player_0_Stats_Stamina", 2);
    }
    EXPECT_EQ(area.values.at(kKey), before) << "a refused batch changes nothing";
    EXPECT_TRUE(s->unsaved());
    EXPECT_EQ(s->get_int("coins"), 8) << "the game goes on with the new value";
    EXPECT_EQ(s->stored_int("coins"), 5) << "and knows what is really saved";
    EXPECT_NE(s->save_error().find("QuotaExceededError"), std::string::npos) << s->save_error();
    EXPECT_NE(s->save_error().find(kKey), std::string::npos) << s->save_error();
    const auto line = s->take_status_line();
    // Stops the test here, since the next line dereferences the optional.
    ASSERT_TRUE(line.has_value());
    EXPECT_NE(line->find("progress is not being saved"), std::string::npos) << *line;

    area.refuse_writes.clear();
    // No value is set between the refusal and this call, so both entries of the failed batch must
    // have stayed pending and now land together.
    s->retry_if_due();
    EXPECT_FALSE(s->unsaved());
    EXPECT_EQ(stored(area), (std::map<std::string, std::int32_t>{{"coins", 8}, {"player_0_Stats_Stamina", 2}}));
    const auto back = s->take_status_line();
    ASSERT_TRUE(back.has_value());
    EXPECT_NE(back->find("again"), std::string::npos) << *back;

    // A later outage is news again.
    area.refuse_writes = "QuotaExceededError: the quota has been exceeded.";
    s->set_int("coins", 9);
    const auto second = s->take_status_line();
    ASSERT_TRUE(second.has_value()) << "a second outage went unreported";
    EXPECT_NE(second->find("progress is not being saved"), std::string::npos) << *second;
}

TEST(KeyValuePrefs, DamagedDocumentsAreKeptAsideAndReported) {
    struct Case {
        const char* text;
        const char* reason;
    };
    // A format given as the string "2" counts as damage, not as a newer build. The last number is
    // 2^64 - 1, which would turn into -1 if it were squeezed into a signed 64-bit integer, and so
    // pass a careless range check.
    const Case cases[] = {
        {"{\"format\":1,\"prefs\":{\"coins\":", "not valid JSON"},
        {"[1,2]", "not a JSON object"},
        {"{\"format\":0,\"prefs\":{}}", "format is not 1"},
        {"{\"format\":\"2\",\"prefs\":{}}", "format is not 1"},
        {"{\"prefs\":{}}", "format is not 1"},
        {"{\"format\":1,\"prefs\":[]}", "no prefs object"},
        {"{\"format\":1,\"prefs\":{},\"extra\":0}", "unknown field 'extra'"},
        {"{\"format\":1,\"prefs\":{\"coins\":\"12\"}}", "value of 'coins' is not an integer"},
        {"{\"format\":1,\"prefs\":{\"coins\":1.5}}", "value of 'coins' is not an integer"},
        {"{\"format\":1,\"prefs\":{\"coins\":2147483648}}",
         "value of 'coins' (2147483648) is outside the 32-bit range"},
        {"{\"format\":1,\"prefs\":{\"coins\":-2147483649}}", "outside the 32-bit range"},
        {"{\"format\":1,\"prefs\":{\"coins\":18446744073709551615}}", "outside the 32-bit range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        MemoryArea area;
        // Planted before the store is opened, because opening is when the document is read, judged
        // and set aside.
        area.values[kKey] = c.text;
        auto s = open(area);
        EXPECT_TRUE(s->list().empty());
        EXPECT_NE(s->notice().find(c.reason), std::string::npos) << s->notice();
        EXPECT_NE(s->notice().find("kept as 'ragbrawl/prefs.damaged-20261230-123456'"), std::string::npos)
            << s->notice();
        ASSERT_EQ(area.values.count(kAside), 1u);
        EXPECT_EQ(area.values.at(kAside), c.text) << "kept byte for byte";
        // Fresh progress starts over it and saves normally.
        s->set_int("coins", 1);
        // A second store on the same area shows that the new value reached the document and that
        // it now decodes cleanly.
        EXPECT_EQ(open(area)->list(), (Entries{{"coins", 1}}));
        EXPECT_EQ(area.values.at(kAside), c.text);
    }
}

// With the plain name and -2 both taken in the same second, the search for a free name has to go
// on to -3.
TEST(KeyValuePrefs, SetAsideNeverOverwritesAnEarlierCopy) {
    MemoryArea area;
    area.values[kAside] = "first damage";
    area.values[kAside2] = "second damage";
    area.values[kKey] = "third damage";
    auto s = open(area);
    EXPECT_EQ(area.values.at(kAside), "first damage");
    EXPECT_EQ(area.values.at(kAside2), "second damage");
    EXPECT_EQ(area.values.at(kAside3), "third damage");
}

// Progress a newer build wrote is not damage: this build reads what it still understands, keeps
// the document exactly as it is and saves nothing over it.
TEST(KeyValuePrefs, ProgressANewerBuildWroteIsReadButNeverWrittenOver) {
    struct Case {
        const char* name;
        const char* document;
        Entries readable;
    };
    // Entries that don't fit are skipped one by one: in the second case 4294967296 is 2^32, too
    // large for 32 bits, so only coins survives. Under format 1 the same value would condemn the
    // whole document.
    const Case cases[] = {
        {"same shape", "{\"format\":2,\"prefs\":{\"coins\":120,\"best\":-3}}", {{"best", -3}, {"coins", 120}}},
        {"new fields and value kinds",
         "{\"format\":7,\"prefs\":{\"coins\":5,\"name\":\"x\",\"big\":4294967296,\"ratio\":0.5},\"extra\":[1]}",
         {{"coins", 5}}},
        {"prefs moved elsewhere", "{\"format\":3,\"entries\":{\"coins\":9}}", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryArea area;
        area.values[kKey] = c.document;
        auto s = open(area);
        EXPECT_TRUE(s->written_by_newer_build());
        EXPECT_NE(s->notice().find("newer version"), std::string::npos) << s->notice();
        EXPECT_EQ(s->list(), c.readable);
        s->set_int("coins", 1);
        {
            // Tries the batch path as well as the single write above, as both must leave the
            // document alone.
            auto batch = s->batch();
            s->set_int("best", 2);
        }
        EXPECT_TRUE(s->unsaved());
        EXPECT_NE(s->save_error().find("newer version"), std::string::npos) << s->save_error();
        EXPECT_EQ(area.values.size(), 1u) << "nothing was set aside";
        EXPECT_EQ(area.values.at(kKey), c.document) << "kept byte for byte";
    }
    // The counterpart: a document of the current format must not be taken for a newer one, even
    // with no entries in it.
    MemoryArea current;
    current.values[kKey] = "{\"format\":1,\"prefs\":{}}";
    EXPECT_FALSE(open(current)->written_by_newer_build());
}

// Where the document cannot be read, or its damage cannot be kept aside, the game still plays,
// its progress pending, and what the area holds is never written over.
TEST(KeyValuePrefs, AnAreaThatCannotBeTrustedIsNeverWrittenOver) {
    struct Case {
        const char* name;
        const char* document;
        const char* refuse_reads;
        const char* refuse_writes;
        const char* notice;
    };
    const Case cases[] = {
        {"damage that cannot be kept aside", "not json", "", "SecurityError: storage is read-only",
         "could not be kept aside (SecurityError"},
        {"storage switched off", nullptr, "SecurityError: access is denied", "", "cannot be read from"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryArea area;
        // A null document means the key is absent. The check is needed because a std::string can't
        // be assigned from a null pointer.
        if (c.document) area.values[kKey] = c.document;
        area.refuse_reads = c.refuse_reads;
        area.refuse_writes = c.refuse_writes;
        auto s = open(area);
        EXPECT_NE(s->notice().find(c.notice), std::string::npos) << s->notice();
        // Both refusals are lifted before the write, so what blocks it is the store's own decision
        // from when it was opened, not the area.
        area.refuse_reads.clear();
        area.refuse_writes.clear();  // even once the area would take it
        s->set_int("coins", 3);
        EXPECT_TRUE(s->unsaved());
        EXPECT_FALSE(s->save_error().empty());
        EXPECT_EQ(s->get_int("coins"), 3);
        if (c.document) {
            EXPECT_EQ(area.values.at(kKey), c.document);
        } else {
            // Nothing could be read at opening, so the store can't know whether progress exists
            // there and must not create a document either.
            EXPECT_EQ(area.values.count(kKey), 0u);
        }
    }
}

}  // namespace
