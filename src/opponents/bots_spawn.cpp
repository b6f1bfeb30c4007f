#include "opponents/bots_spawn.hpp"

#include "platform/core/random.hpp"

namespace ragbrawl {

namespace {
constexpr std::int32_t kSpecialScore = 6;  // special kinds join from this score on
constexpr std::int32_t kSideX = 40;
}  // namespace

void Bots_Spawn::on_start() { invoke(&Bots_Spawn::Bot_0_Spawn, random().range(25, 30)); }

void Bots_Spawn::Bot_Spawn() {
    i = random().upto(1);
    x = i == 1 ? kSideX : -kSideX;
    if (Manager_->score < kSpecialScore) {
        Bot_0_Spawn();
        return;
    }
    // The chance of a special bot grows with every ordinary one in a row: 1 in 5, 4, 3, 2, 1.
    i = random().upto(4 - z);
    if (i != 0) {
        Bot_0_Spawn();
        z = z + 1;
        return;
    }
    z = 0;
    i = random().upto(1);
    if (i == 1)
        Bot_2_Spawn();
    else
        Bot_1_Spawn();
}

void Bots_Spawn::Bot_0_Spawn() { spawn(bot_0_Pref, 40, 50); }
void Bots_Spawn::Bot_1_Spawn() { spawn(bot_1_Pref, 60, 100); }
void Bots_Spawn::Bot_2_Spawn() { spawn(bot_2_Pref, 60, 100); }

void Bots_Spawn::spawn(const ObjRef& tmpl, float min_height, float max_height) {
    const float h = random().range(min_height, max_height);
    GameObject& copy = scene().instantiate(*tmpl, Vec3{static_cast<float>(x), h, 0});
    copy.set_active(true);
}

}  // namespace ragbrawl
