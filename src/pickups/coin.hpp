// One dropped coin: pops in, scatters toward a point near its birth, homes in on the collector
// and, once touched by it, counts itself once and shrinks away.
#pragma once

#include "platform/core/math.hpp"
#include "platform/core/runtime.hpp"
#include "platform/services/physics.hpp"
#include "platform/services/rendering.hpp"
#include "run/manager.hpp"

namespace ragbrawl {

// Works as a small state machine on three flags: scatter_b picks the point the coin is pushed to,
// grow_b lets the pop-in run, and taken_b puts the shrink in place of the growth. A delayed
// Scatter_End turns the push toward the target. Growing and shrinking keep separate scales, so a
// pickup starts from the natural size.
class Coin : public Component {
public:
    static constexpr const char* kTypeName = "Coin";

    float force = 0;
    // Takes the place of force at pickup, also for the scatter push if that is still on.
    float force_Rush = 0;
    Vec2 v;
    Vec2 v_Spawn;
    Ref<RigidBody2D> rb;
    ObjRef targ_Tran;
    ObjRef this_Tran;
    ObjRef ps_Tran;
    Ref<Collider2D> targ_Coll;
    Ref<TrailRenderer> tr;
    Ref<Manager> Manager_;
    bool taken_b = false;
    bool scatter_b = false;
    bool grow_b = false;
    float scale_Shrink = 0;
    float scale_Full = 0;
    float scale_Grow = 0;
    float scatter_Mult = 0;

    template <class V>
    void describe(V& d) {
        d.field("force", force);
        d.field("force_Rush", force_Rush);
        d.field("v", v);
        d.field("v_Spawn", v_Spawn);
        d.field("rb", rb);
        d.field("targ_Tran", targ_Tran);
        d.field("this_Tran", this_Tran);
        d.field("ps_Tran", ps_Tran);
        d.field("targ_Coll", targ_Coll);
        d.field("tr", tr);
        d.field("Manager", Manager_);
        d.field("taken_b", taken_b);
        d.field("scatter_b", scatter_b);
        d.field("grow_b", grow_b);
        d.field("scale_Shrink", scale_Shrink);
        d.field("scale_Full", scale_Full);
        d.field("scale_Grow", scale_Grow);
        d.field("scatter_Mult", scatter_Mult);
        d.step("Grow_Start", &Coin::Grow_Start);
        d.step("Scatter_End", &Coin::Scatter_End);
    }

    void on_start() override;
    void on_fixed_step() override;
    void on_trigger_begin(Collider2D& other) override;

private:
    void Grow_Start();
    void Scatter_End();
    // Reads the current scale, so it gives the natural size only until Grow_Start has set the
    // object to 0.
    float natural_scale() const { return object().local_scale().x; }
    void set_scale(GameObject& obj, float s) const { obj.set_local_scale(Vec3{s, s, 1}); }
};

}  // namespace ragbrawl
