// Page addresses of the browser build become the game's options, checked like the command line.
#include "main/page_options.hpp"

#include <gtest/gtest.h>

using namespace ragbrawl;

namespace {

// Each row states the whole outcome of one query, so a parameter that also disturbs another option
// fails too. A query that leaves out seed expects 1, a repeated one expects its last value, and
// the leading "?" may be missing, as in "scene=a+b".
TEST(PageOptions, QueryParametersBecomeOptions) {
    struct Case {
        const char* query;
        const char* scene;
        std::uint32_t seed;
        bool autopilot, profile;
        // Rows that stop before this field expect 0 bots.
        int bots = 0;
    };
    const Case cases[] = {
        {"", "", 1, false, false},
        {"?", "", 1, false, false},
        {"?scene=2", "2", 1, false, false},
        {"?scene=my%20fight.json&seed=42", "my fight.json", 42, false, false},
        {"scene=a+b", "a b", 1, false, false},
        {"?autopilot=1&profile", "", 1, true, true},
        {"?autopilot=0&profile=false", "", 1, false, false},
        {"?utm_source=x&scene=1&fbclid=y", "1", 1, false, false},  // the page's own parameters pass
        {"?scene=%zz%4", "%zz%4", 1, false, false},                // broken escapes stay as written
        {"?seed=1&seed=9", "", 9, false, false},
        {"?autopilot=1&bots=9", "", 1, true, false, 9},  // a crowd, as --bots makes one
    };
    for (const Case& c : cases) {
        const Options o = options_from_query(c.query);
        EXPECT_EQ(o.scene, c.scene) << c.query;
        EXPECT_EQ(o.seed, c.seed) << c.query;
        EXPECT_EQ(o.autopilot, c.autopilot) << c.query;
        EXPECT_EQ(o.profile, c.profile) << c.query;
        EXPECT_EQ(o.bots, c.bots) << c.query;
        // No row has a column for headless, because no query here may turn it on.
        EXPECT_FALSE(o.headless) << c.query;
    }
}

TEST(PageOptions, BadValuesAreNamed) {
    // Each message is the part of the error text that must appear. 99999999999 is all digits but
    // exceeds 4294967295, the most a 32-bit seed holds.
    const std::pair<const char*, const char*> cases[] = {
        {"?seed=-3", "--seed needs a whole number"},
        {"?seed=99999999999", "--seed needs a whole number"},
        {"?seed=", "--seed needs a whole number"},
        {"?autopilot=maybe", "page parameter autopilot must be 1 or 0, got \"maybe\""},
        {"?profile=2", "page parameter profile must be 1 or 0"},
        {"?bots=lots", "--bots"},
    };
    for (const auto& [query, message] : cases) {
        try {
            options_from_query(query);
            // Reached only when nothing was thrown; without it an accepted bad value would pass
            // unnoticed.
            ADD_FAILURE() << query << " was accepted";
        } catch (const UsageError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << query << ": " << e.what();
        }
    }
}

}  // namespace
