/*
 * Runs steering and stamina on the fixed step, and the end of the run on the frame. Stamina feeds
 * back into steering through `conn_b`: holding spends it, running dry disarms, and a refill past a
 * higher threshold arms again. `Stay_Balance` refills the same stamina from ground contact, and
 * once `Death` sets `end_b` the fixed step does nothing more.
 */
#include "fighters/player_conn.hpp"

#include <cmath>

#include "platform/app/app.hpp"

namespace ragbrawl {

namespace {

constexpr Color32 kRed{255, 0, 0, 255};
constexpr Color32 kWhite{255, 255, 255, 255};

constexpr float kPressResetSpeed = 18;  // Manhattan speed from which a press drops the boost
constexpr float kBoostTarget = 10;
constexpr float kSteerCostPerSecond = 25;
constexpr float kRestRefillPerSecond = 9.5f;
constexpr float kRearmAbove = 30;
constexpr float kRepaintBelow = 40;
constexpr int kLayerReported = 9;

}  // namespace

void Player_Conn::on_start() {
    if (objs.empty()) throw MissingReference("Player_Conn.objs[0] (the list is empty)");
    lead_Tran = objs[0];
}

void Player_Conn::on_fixed_step() {
    if (end_b) return;
    joystick_v_Summ = 0;

    Input& input = app_of(*this).input();
    const float step = dt();
    // "Fire1" of the player whose stick steers this figure (the local duel has two).
    const int player = Joystick_.get() ? Joystick_->player : 0;

    if (input.button_down(VirtualButton::Fire1, player) && Stats_->stamina > 0 && conn_b) {
        const Vec2 v = lead_body_of(objs, "Player_Conn").velocity();
        speed_x = std::fabs(v.x);
        speed_y = std::fabs(v.y);
        speed_Summ = speed_x + speed_y;
        // A slower press keeps the boost built up earlier; a press at speed 18 or more starts
        // again from zero.
        if (speed_Summ >= kPressResetSpeed) boost_f = 0;
    }

    if (input.button_held(VirtualButton::Fire1, player) && Stats_->stamina > 0 && conn_b) {
        const float jx = Joystick_->horizontal();
        const float jy = Joystick_->vertical();
        joystick_v = {jx, jy};
        joystick_x_abs = std::fabs(jx);
        joystick_y_abs = std::fabs(jy);
        joystick_v_Summ = joystick_x_abs + joystick_y_abs;
        lead_body_of(objs, "Player_Conn").set_velocity(joystick_v * (move_f + boost_f));
        // Closes `step` of the remaining gap to 10: from 0 with 0.02 s steps it goes to 0.2, then
        // 0.396.
        boost_f = mathx::lerp(boost_f, kBoostTarget, step);  // the fraction is clamped to 0..1
        // Cost follows stick deflection: half right and half up sum to 1 and spend 25 per second,
        // a centred stick nothing.
        Stats_->stamina = Stats_->stamina - kSteerCostPerSecond * joystick_v_Summ * step;
        if (Stats_->stamina < 0) {
            conn_b = false;
            text_Stamina->set_color(kRed);
        }
    } else {
        Stats_->stamina = Stats_->stamina + kRestRefillPerSecond * step;
    }

    // Arming above 30 rather than above 0 makes a drained pilot rest, about 3.2 s at 9.5 per
    // second, before steering again.
    if (Stats_->stamina > kRearmAbove) {
        conn_b = true;
        if (Stats_->stamina < kRepaintBelow) text_Stamina->set_color(kWhite);
    }
}

void Player_Conn::on_frame() {
    if (Stats_->dead()) Death();
    // Comes after the death test, so this fall reaches `Death` on the next frame at the earliest.
    if (lead_Tran->position().y < Stats::kFallOutY && Stats_->hp > 0) Stats_->hp = 0;
}

void Player_Conn::Death() {
    if (end_b) return;
    end_b = true;
    text_HP->set_color(kRed);
    AdMob_->GameEnd();
    Scenes_Conn_->Scene_0();
}

void Player_Conn::on_contact_begin(const Contact2D& contact) {
    if (contact.other && contact.other->layer() == kLayerReported) log("9");
}

void Player_Conn::Stay_Balance(float multiplier) {
    if (!(Stats_->hp > 0)) return;
    lead_body_of(objs, "Player_Conn").set_velocity({0, balance_f * multiplier});
    Stats_->stamina = Stats_->stamina + Stats::kBalanceRefillPerSecond * dt();
}

}  // namespace ragbrawl
