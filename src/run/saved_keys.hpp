// The integers the game keeps in the preference store, each with the values it may hold. The
// composition hands this table to the store; `ragbrawl prefs set` takes only these keys.
#pragma once

#include <array>
#include <cstdint>
#include <limits>

#include "platform/services/prefs.hpp"

namespace ragbrawl {

namespace saved_key {

inline constexpr std::int32_t kMaxInt = std::numeric_limits<std::int32_t>::max();
// The shop's price per level already bought; the highest level is the last one whose next
// price still fits a saved integer.
inline constexpr std::int32_t kHpPricePerLevel = 3;
inline constexpr std::int32_t kStaminaPricePerLevel = 5;

inline constexpr PrefRange coins{"coins", 0, kMaxInt};
inline constexpr PrefRange score_Best{"score_Best", 0, kMaxInt};
inline constexpr PrefRange hp_level{"player_0_Stats_HP", 0, kMaxInt / kHpPricePerLevel};
inline constexpr PrefRange stamina_level{"player_0_Stats_Stamina", 0, kMaxInt / kStaminaPricePerLevel};
inline constexpr PrefRange sound_off{"soundOnOff", 0, 1};  // 0 sound on, 1 muted
inline constexpr PrefRange rate{"rate", 0, 1};             // 1 once the rate reward is paid

}  // namespace saved_key

inline constexpr std::array<PrefRange, 6> kSavedKeys = {
    saved_key::coins,         saved_key::score_Best, saved_key::hp_level,
    saved_key::stamina_level, saved_key::sound_off,  saved_key::rate,
};

}  // namespace ragbrawl
