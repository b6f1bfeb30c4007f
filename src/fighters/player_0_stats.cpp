/*
 * Raises hp and stamina by one point per saved level, at creation because `Stats::on_start` later
 * copies both as the capacities.
 */
#include "fighters/player_0_stats.hpp"

#include "platform/app/app.hpp"
#include "platform/services/prefs.hpp"
#include "run/saved_keys.hpp"

namespace ragbrawl {

void Player_0_Stats::on_create() {
    PrefStore& prefs = app_of(*this).prefs();
    Stats_->hp = Stats_->hp + static_cast<float>(prefs.get_int(saved_key::hp_level.key));
    Stats_->stamina = Stats_->stamina + static_cast<float>(prefs.get_int(saved_key::stamina_level.key));
}

}  // namespace ragbrawl
