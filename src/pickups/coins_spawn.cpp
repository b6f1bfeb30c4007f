#include "pickups/coins_spawn.hpp"

#include "platform/core/random.hpp"

namespace ragbrawl {

namespace {
constexpr float kCoinDepth = -9;  // coins are drawn in front of the fighters
}

void Coins_Spawn::Coin_0_Spawn() {
    roll = random().upto(2);
    if (roll != 0) return;
    const Vec3 at = object().position();
    GameObject& copy = scene().instantiate(*coin_0_Pref, Vec3{at.x, at.y, kCoinDepth});
    copy.set_active(true);
}

}  // namespace ragbrawl
