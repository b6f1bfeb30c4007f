// Marks a grab point below a hand: which entry of the figure's grab_Objs it is. The grab point's
// trigger only matters while some loose item could be caught, so it stays out of the physics
// world otherwise: loose items ask for it each fixed step (`wanted`), and the grab point keeps
// its trigger in the world up to one step after the last ask.
#pragma once

#include <cstdint>

#include "platform/core/runtime.hpp"

namespace ragbrawl {

class Grab : public Component {
public:
    static constexpr const char* kTypeName = "Grab";

    std::int32_t i = 0;

    template <class V>
    void describe(V& v) {
        v.field("i", i);
    }

    void on_fixed_step() override;
    // A loose item is in the scene: keep the trigger in the world this step and the next.
    void wanted() { wanted_ = 2; }

private:
    std::int8_t wanted_ = 2;  // a fresh grab point starts awake, like its collider
};

}  // namespace ragbrawl
