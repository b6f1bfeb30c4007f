#include "opponents/bot_0_conn.hpp"

#include "platform/core/random.hpp"
#include "platform/services/physics.hpp"

namespace ragbrawl {

namespace {

// Stamina is spent only while the target is inside this strip of the arena.
bool in_stamina_strip(Vec3 p) { return p.x > -30 && p.x < 30 && p.y < 10; }
// Short rests between bursts happen only while the target is inside this narrower strip.
bool in_rest_strip(Vec3 p) { return p.x > -25 && p.x < 25 && p.y < 10; }

constexpr float kStaminaRate = 15;    // spent while driving, regained otherwise, per second
constexpr float kRearmStamina = 30;   // a tired bot drives again above this
constexpr float kSuccessorHp = 20;    // the successor is requested at or below this
constexpr float kRemoveHeight = -50;  // a head below this removes the whole figure

}  // namespace

GameObject& Bot_0_Conn::lead_object() const {
    if (objs.empty()) throw MissingReference("Bot_0_Conn.objs[0] (the list is empty)");
    return *objs[0];
}

void Bot_0_Conn::on_start() {
    lead_Tran = lead_object().ref();
    Aim_Refresh();
    if (Manager_->score != 0)
        Attack_Start();
    else
        Rest_Start();
}

void Bot_0_Conn::Attack_Start() {
    rest_b = false;
    speed = random().range(20, 25);
    invoke(&Bot_0_Conn::Attack_Burst, random().range(1, 1.5f));
}

void Bot_0_Conn::Rest_Start() {
    rest_b = true;
    invoke(&Bot_0_Conn::Attack_Burst, random().range(1.5f, 2.5f));
}

void Bot_0_Conn::Attack_Burst() {
    rest_b = false;
    speed = random().range(10, 20);
    const int draw = random().upto(4);
    if (draw == 0 && in_rest_strip(target->position()))
        Rest_Short();
    else
        invoke(&Bot_0_Conn::Attack_Burst, random().range(0.1f, 1));
}

void Bot_0_Conn::Rest_Short() {
    rest_b = true;
    invoke(&Bot_0_Conn::Attack_Burst, random().range(0.5f, 1.5f));
}

void Bot_0_Conn::Aim_Refresh() {
    const float rx = random().range(-3, 3);
    const float ry = random().range(-2, 2);
    vR = Vec3{rx, ry, 0};
    invoke(&Bot_0_Conn::Aim_Refresh, random().range(0, 2));
    vT = mathx::normalized(target->position() - lead_Tran->position() + vR);
}

void Bot_0_Conn::on_fixed_step() {
    if (conn_b && !dead_b && !rest_b) {
        lead_body_of(objs, "Bot_0_Conn").set_velocity(Vec2{vT.x * speed, vT.y * speed});
        if (in_stamina_strip(target->position())) Stats_->stamina -= kStaminaRate * dt();
        if (Stats_->stamina < 0) conn_b = false;
    } else {
        Stats_->stamina += kStaminaRate * dt();
    }
    if (Stats_->stamina > kRearmStamina) conn_b = true;
}

void Bot_0_Conn::on_frame() {
    if (Stats_->dead()) Death();
    if (head_Obj->position().y < Stats::kFallOutY) Stats_->hp = 0;
    if (head_Obj->position().y < kRemoveHeight) scene().destroy(object());
    if (Stats_->hp <= kSuccessorHp && !spawn_b) {
        spawn_b = true;
        Bots_Spawn_->Bot_Spawn();
    }
}

void Bot_0_Conn::Death() {
    if (dead_b) return;
    dead_b = true;
    Manager_->Score_Plus(score_Price);
    Coins_Drop();
}

void Bot_0_Conn::Coins_Drop() {
    if (coins_Price <= 0) return;
    coins_Price = coins_Price - 1;
    invoke(&Bot_0_Conn::Coins_Drop, random().range(0, 0.3f));
    Coins_Spawn_->Coin_0_Spawn();
}

}  // namespace ragbrawl
