// Places the centre of mass of the rigid body on the same object.
#pragma once

#include "platform/core/math.hpp"
#include "platform/core/runtime.hpp"

namespace ragbrawl {

class Rigi_COM : public Component {
public:
    static constexpr const char* kTypeName = "Rigi_COM";

    Vec2 v2_COM;  // in the body's local coordinates

    template <class V>
    void describe(V& v) {
        v.field("v2_COM", v2_COM);
    }

    void on_start() override;
};

}  // namespace ragbrawl
