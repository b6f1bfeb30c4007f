/*
 * Polls for new deaths each frame and picks the sting by comparing the dead figure's address with
 * the player's.
 */
#include "combat/fight_stings.hpp"

namespace ragbrawl {

void Fight_Stings::on_frame() {
    const Stats* player = player_Stats.get();
    AudioSource& source = *audio_Source;
    deaths_.update(scene(),
                   [&](const Stats& dead) { source.play_one_shot(&dead == player ? game_Over_Sting : ko_Sting); });
}

}  // namespace ragbrawl
