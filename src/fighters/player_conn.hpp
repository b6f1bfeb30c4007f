// The player's pilot: steers the lead body along the joystick while "Fire1" is held, spends and
// refills stamina, disarms when it runs dry, and ends the run once when the player has no hit
// points left or falls out of the arena.
#pragma once

#include <cstdint>
#include <vector>

#include "fighters/stats.hpp"
#include "platform/core/math.hpp"
#include "platform/core/runtime.hpp"
#include "platform/services/input.hpp"
#include "platform/services/physics.hpp"
#include "platform/services/ui.hpp"
#include "run/admob.hpp"
#include "run/scenes_conn.hpp"

namespace ragbrawl {

class Player_Conn : public Component {
public:
    static constexpr const char* kTypeName = "Player_Conn";

    std::vector<ObjRef> objs;  // element 0: the lead body
    Ref<Joystick> Joystick_;
    float move_f = 0;
    float boost_f = 0;
    float force_f = 0;  // carried by scene data; nothing reads it
    float balance_f = 0;
    float stamina_refresh_x = 0;  // carried by scene data; nothing reads it
    Vec3 target_tap;              // carried by scene data; nothing reads it
    Vec3 norm;                    // carried by scene data; nothing reads it
    Vec3 velo;                    // carried by scene data; nothing reads it
    Vec2 joystick_v;

private:
    float speed_x = 0;
    float speed_y = 0;
    float speed_Summ = 0;
    float joystick_x_abs = 0;
    float joystick_y_abs = 0;

public:
    float joystick_v_Summ = 0;
    bool conn_b = false;  // steering armed
    Ref<Stats> Stats_;

private:
    bool end_b = false;  // game-over latch
    ObjRef lead_Tran;

public:
    Ref<Text> text_HP;
    Ref<Text> text_Stamina;
    Ref<Scenes_Conn> Scenes_Conn_;
    Ref<AdMob> AdMob_;

    template <class V>
    void describe(V& v) {
        v.field("objs", objs);
        v.field("Joystick", Joystick_);
        v.field("move_f", move_f);
        v.field("boost_f", boost_f);
        v.field("force_f", force_f);
        v.field("balance_f", balance_f);
        v.field("stamina_refresh_x", stamina_refresh_x);
        v.field("target_tap", target_tap);
        v.field("norm", norm);
        v.field("velo", velo);
        v.field("joystick_v", joystick_v);
        v.field("speed_x", speed_x);
        v.field("speed_y", speed_y);
        v.field("speed_Summ", speed_Summ);
        v.field("joystick_x_abs", joystick_x_abs);
        v.field("joystick_y_abs", joystick_y_abs);
        v.field("joystick_v_Summ", joystick_v_Summ);
        v.field("conn_b", conn_b);
        v.field("Stats", Stats_);
        v.field("end_b", end_b);
        v.field("lead_Tran", lead_Tran);
        v.field("text_HP", text_HP);
        v.field("text_Stamina", text_Stamina);
        v.field("Scenes_Conn", Scenes_Conn_);
        v.field("AdMob", AdMob_);
        v.step("Death", &Player_Conn::Death);
    }

    void on_start() override;
    void on_fixed_step() override;
    void on_frame() override;
    void on_contact_begin(const Contact2D& contact) override;

    // The player's twin of Stats::Stay_Balance: lifts the pilot's lead body at the pilot's
    // balance_f * multiplier and refills the player's stamina by 10 per second.
    void Stay_Balance(float multiplier);

private:
    // Game over, once: readout red, the advertising offer, the scene change.
    void Death();
};

}  // namespace ragbrawl
