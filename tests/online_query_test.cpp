// The page address of an online duel: the role and room it names, the errors it gets, and the
// seed both sides derive from the room.
#include "online/online_query.hpp"

#include <gtest/gtest.h>

#include "main/cli.hpp"
#include "main/state_hash.hpp"

using namespace ragbrawl;

// The role becomes a side number: create gives 0 and join gives 1. The two good queries also
// differ in form, so a leading question mark, the order of the keys and extra keys such as scene
// must not matter.
TEST(OnlineQuery, RoleAndRoomAreReadAndBadOnesNamed) {
    const auto host = online_from_query("?scene=1&online=create&room=abc12345xyz&signal=http%3A%2F%2F127.0.0.1");
    ASSERT_TRUE(host);
    EXPECT_EQ(host->side, 0);
    EXPECT_EQ(host->room, "abc12345xyz");
    const auto guest = online_from_query("room=0123456789abcdef&online=join");
    ASSERT_TRUE(guest);
    EXPECT_EQ(guest->side, 1);
    // Without an online key the result is empty and nothing is thrown, since an exception here
    // would fail the test.
    EXPECT_FALSE(online_from_query("?scene=2&autopilot=1"));
    EXPECT_FALSE(online_from_query(""));

    // Each row pairs a query with a fragment its error must contain. ABCDEFGH has a legal length
    // of 8, so only its capitals can be at fault; abcd%2F..%2Fx decodes to the nine characters
    // abcd/../x and fails on its slashes or dots.
    const struct {
        const char* query;
        const char* says;
    } bad[] = {
        {"?online=host&room=abcdefgh", "online must be create or join, got \"host\""},
        {"?online&room=abcdefgh", "online must be create or join, got \"\""},
        {"?online=join", "needs a room"},
        {"?online=join&room=abc", "room must be 8 to 40"},
        {"?online=join&room=ABCDEFGH", "got \"ABCDEFGH\""},
        {"?online=join&room=abcd%2F..%2Fx", "room must be"},
        {"?online=create&room=aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "room must be"},  // 41
    };
    for (const auto& c : bad) {
        try {
            online_from_query(c.query);
            ADD_FAILURE() << c.query << " was taken";
        } catch (const UsageError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.query << ": " << e.what();
        }
    }
}

TEST(OnlineQuery, BothSidesOfARoomShareItsSeedAndRoomsDiffer) {
    EXPECT_EQ(room_seed("abcdefgh12"), room_seed("abcdefgh12"));
    EXPECT_NE(room_seed("abcdefgh12"), room_seed("abcdefgh13"));
    // Swapping the first two letters keeps the same set of characters, so a seed that merely
    // summed them would collide here.
    EXPECT_NE(room_seed("abcdefgh12"), room_seed("bacdefgh12"));
}

// Before the first hashed frame the query says so rather than show a hash of nothing.
TEST(OnlineQuery, TheConfirmedHashIsEmptyUntilAFrameIsHashed) {
    OnlineCounters c;
    // A confirmed frame alone must not produce a hash; that takes a hashed frame as well, which
    // may lag behind, as 119 does behind 130 below.
    c.confirmed_frame = 130;
    EXPECT_EQ(confirmed_answer(c)["hash"], "");
    c.confirmed_hash_frame = 119;
    c.confirmed_hash = 0x0123456789abcdefULL;
    const nlohmann::json confirmed = confirmed_answer(c);
    EXPECT_EQ(confirmed["frame"], 130);
    EXPECT_EQ(confirmed["hash_frame"], 119);
    EXPECT_EQ(confirmed["hash"], hash_text(0x0123456789abcdefULL));
}
