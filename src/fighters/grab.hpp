// Marks a grab point below a hand: which entry of the figure's grab_Objs it is.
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
};

}  // namespace ragbrawl
