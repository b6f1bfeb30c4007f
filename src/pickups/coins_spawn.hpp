// Drops a coin at its own object's position with a chance of one in three per call.
#pragma once

#include <cstdint>

#include "platform/core/runtime.hpp"

namespace ragbrawl {

class Coins_Spawn : public Component {
public:
    static constexpr const char* kTypeName = "Coins_Spawn";

    ObjRef coin_0_Pref;
    std::int32_t roll = 0;

    template <class V>
    void describe(V& v) {
        v.field("coin_0_Pref", coin_0_Pref);
        v.field("roll", roll);
        v.step("Coin_0_Spawn", &Coins_Spawn::Coin_0_Spawn);
    }

    void Coin_0_Spawn();
};

}  // namespace ragbrawl
