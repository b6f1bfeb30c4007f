// Adds the hit-point and stamina upgrades bought in the shop to the player's Stats at creation,
// before Stats takes its capacities when first enabled.
#pragma once

#include "fighters/stats.hpp"
#include "platform/core/runtime.hpp"

namespace ragbrawl {

class Player_0_Stats : public Component {
public:
    static constexpr const char* kTypeName = "Player_0_Stats";

    Ref<Stats> Stats_;

    template <class V>
    void describe(V& v) {
        v.field("Stats", Stats_);
    }

    void on_create() override;
};

}  // namespace ragbrawl
