// Pulls a body toward a target with a constant force on every fixed step.
#pragma once

#include "platform/core/math.hpp"
#include "platform/core/runtime.hpp"
#include "platform/services/physics.hpp"

namespace ragbrawl {

class Fireball_Defe : public Component {
public:
    static constexpr const char* kTypeName = "Fireball_Defe";

    float force = 0;
    Vec2 v;
    Ref<RigidBody2D> rb;
    ObjRef targ_Tran;
    ObjRef this_Tran;

    template <class V>
    void describe(V& d) {
        d.field("force", force);
        d.field("v", v);
        d.field("rb", rb);
        d.field("targ_Tran", targ_Tran);
        d.field("this_Tran", this_Tran);
    }

    void on_fixed_step() override;
};

}  // namespace ragbrawl
