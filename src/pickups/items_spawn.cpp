/*
 * Keeps a drop cycle going through delayed calls: on_start books the first Items_Drop, and each
 * finished drop books the next. A drop rolls the side, then the weapon, and spawn adds a random
 * height and makes the copy.
 */
#include "pickups/items_spawn.hpp"

#include "platform/core/random.hpp"

namespace ragbrawl {

namespace {
constexpr float kFirstDrop = 5;
constexpr float kDropEvery = 15;
}  // namespace

void Items_Spawn::on_start() { invoke(&Items_Spawn::Items_Drop, kFirstDrop); }

void Items_Spawn::Items_Drop() {
    roll = random().upto(1);
    spawn_X = roll == 0 ? random().range(-29, -20) : random().range(20, 29);
    // The side is already settled in spawn_X, so roll can be used again for the weapon.
    roll = random().upto(2);
    if (roll == 0)
        Boton_0_Spawn();
    else if (roll == 1)
        Nunchucks_0_Spawn();
    else
        Knout_0_Spawn();
    // Only reached when the copy was made: a missing template ends the drop cycle.
    invoke(&Items_Spawn::Items_Drop, kDropEvery);
}

void Items_Spawn::Boton_0_Spawn() { spawn(boton_0_Pref); }
void Items_Spawn::Nunchucks_0_Spawn() { spawn(nunchucks_0_Pref); }
void Items_Spawn::Knout_0_Spawn() { spawn(knout_0_Pref); }

void Items_Spawn::spawn(const ObjRef& tmpl) {
    const float h = random().range(60, 70);
    GameObject& copy = scene().instantiate(*tmpl, Vec3{spawn_X, h, 0});
    copy.set_active(true);
}

}  // namespace ragbrawl
