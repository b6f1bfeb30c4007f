// The fight scene's bot spawner: drops copies of three bot templates in from the arena's sides.
// The first bot comes on a timer; every later one because a living bot asked for it.
#pragma once

#include <cstdint>

#include "platform/core/runtime.hpp"
#include "run/manager.hpp"

namespace ragbrawl {

class Bots_Spawn : public Component {
public:
    static constexpr const char* kTypeName = "Bots_Spawn";

    ObjRef bot_0_Pref;
    ObjRef bot_1_Pref;
    ObjRef bot_2_Pref;
    Ref<Manager> Manager_;
    std::int32_t i = 0;
    std::int32_t z = 0;  // kind-0 bots in a row since the last special one (score 6 and up)
    std::int32_t x = 0;  // side where the next bot enters: -40 or 40

    template <class V>
    void describe(V& v) {
        v.field("bot_0_Pref", bot_0_Pref);
        v.field("bot_1_Pref", bot_1_Pref);
        v.field("bot_2_Pref", bot_2_Pref);
        v.field("Manager", Manager_);
        v.field("i", i);
        v.field("z", z);
        v.field("x", x);
        v.step("Bot_Spawn", &Bots_Spawn::Bot_Spawn);
        v.step("Bot_0_Spawn", &Bots_Spawn::Bot_0_Spawn);
        v.step("Bot_1_Spawn", &Bots_Spawn::Bot_1_Spawn);
        v.step("Bot_2_Spawn", &Bots_Spawn::Bot_2_Spawn);
    }

    void on_start() override;

    void Bot_Spawn();
    void Bot_0_Spawn();
    void Bot_1_Spawn();
    void Bot_2_Spawn();

private:
    void spawn(const ObjRef& tmpl, float min_height, float max_height);
};

}  // namespace ragbrawl
