// The preference keys the game saves: the only ones `ragbrawl prefs set` writes.
#pragma once

#include <array>
#include <string_view>

namespace ragbrawl {

inline constexpr std::array<std::string_view, 6> kSavedKeys = {
    "coins", "score_Best", "player_0_Stats_HP", "player_0_Stats_Stamina", "soundOnOff", "rate",
};

}  // namespace ragbrawl
