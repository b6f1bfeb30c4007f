#include "fighters/player_0_stats.hpp"

#include "platform/app/app.hpp"
#include "platform/services/prefs.hpp"

namespace ragbrawl {

void Player_0_Stats::on_create() {
    PrefStore& prefs = app_of(*this).prefs();
    Stats_->hp = Stats_->hp + static_cast<float>(prefs.get_int("player_0_Stats_HP"));
    Stats_->stamina = Stats_->stamina + static_cast<float>(prefs.get_int("player_0_Stats_Stamina"));
}

}  // namespace ragbrawl
