// Pilot of one computer-controlled figure: charges its target in bursts, rests now and then,
// tires when stamina runs out, calls in its successor once hurt and pays out at death.
#pragma once

#include <cstdint>
#include <vector>

#include "fighters/stats.hpp"
#include "opponents/bots_spawn.hpp"
#include "pickups/coins_spawn.hpp"
#include "platform/core/math.hpp"
#include "platform/core/runtime.hpp"
#include "run/manager.hpp"

namespace ragbrawl {

// on_start sets off two timer chains, one for bursts and rests, one for aim. They only set flags,
// speed and direction; on_fixed_step turns these into velocity while conn_b is set and dead_b and
// rest_b are not.
class Bot_0_Conn : public Component {
public:
    static constexpr const char* kTypeName = "Bot_0_Conn";

    Ref<Manager> Manager_;
    Ref<Stats> Stats_;
    Ref<Bots_Spawn> Bots_Spawn_;
    ObjRef head_Obj;
    ObjRef target;
    std::vector<ObjRef> objs;  // entry 0 is the lead body, the only one driven
    ObjRef lead_Tran;
    // Direction of the charge, worked out only when Aim_Refresh fires, so between refreshes the
    // bot keeps to its old line even if the target moves.
    Vec3 vT;
    // Random offset added to the target's position, up to 3 sideways and 2 up or down.
    Vec3 vR;
    float speed = 0;
    bool dead_b = false;
    // Cleared when stamina falls below 0 and set again above 30; the gap keeps a tired bot from
    // flickering between driving and resting.
    bool conn_b = false;
    bool rest_b = false;
    // Set with the first request, so a bot calls for one successor at most.
    bool spawn_b = false;
    std::int32_t score_Price = 0;
    // Counts down by one for each coin dropped.
    std::int32_t coins_Price = 0;
    Ref<Coins_Spawn> Coins_Spawn_;

    template <class V>
    void describe(V& v) {
        v.field("Manager", Manager_);
        v.field("Stats", Stats_);
        v.field("Bots_Spawn", Bots_Spawn_);
        v.field("head_Obj", head_Obj);
        v.field("target", target);
        v.field("objs", objs);
        v.field("lead_Tran", lead_Tran);
        v.field("vT", vT);
        v.field("vR", vR);
        v.field("speed", speed);
        v.field("dead_b", dead_b);
        v.field("conn_b", conn_b);
        v.field("rest_b", rest_b);
        v.field("spawn_b", spawn_b);
        v.field("score_Price", score_Price);
        v.field("coins_Price", coins_Price);
        v.field("Coins_Spawn", Coins_Spawn_);
        v.step("Attack_Start", &Bot_0_Conn::Attack_Start);
        v.step("Rest_Start", &Bot_0_Conn::Rest_Start);
        v.step("Attack_Burst", &Bot_0_Conn::Attack_Burst);
        v.step("Rest_Short", &Bot_0_Conn::Rest_Short);
        v.step("Aim_Refresh", &Bot_0_Conn::Aim_Refresh);
        v.step("Death", &Bot_0_Conn::Death);
        v.step("Coins_Drop", &Bot_0_Conn::Coins_Drop);
    }

    void on_start() override;
    void on_fixed_step() override;
    void on_frame() override;

private:
    void Attack_Start();
    void Rest_Start();
    void Attack_Burst();
    void Rest_Short();
    void Aim_Refresh();
    // Called on each frame while the figure is dead; dead_b lets only the first call pay out.
    void Death();
    void Coins_Drop();

    GameObject& lead_object() const;
};

}  // namespace ragbrawl
