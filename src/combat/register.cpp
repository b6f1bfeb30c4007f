/*
 * Adds seven component types to the caller's registry, from weapons and hit feedback to slow
 * motion. The header only declares ComponentRegistry, so calling add needs its full definition
 * from the includes here.
 */
#include "combat/register.hpp"

#include "combat/body_hit_audio.hpp"
#include "combat/body_hit_color.hpp"
#include "combat/fight_stings.hpp"
#include "combat/low_hp_heartbeat.hpp"
#include "combat/slow_mo.hpp"
#include "combat/swing_whoosh.hpp"
#include "combat/weapon.hpp"
#include "platform/core/runtime.hpp"

namespace ragbrawl {

void register_combat(ComponentRegistry& r) {
    r.add<Weapon>();
    r.add<Body_Hit_Color>();
    r.add<Body_Hit_Audio>();
    r.add<Slow_Mo>();
    r.add<Fight_Stings>();
    r.add<Low_HP_Heartbeat>();
    r.add<Swing_Whoosh>();
}

}  // namespace ragbrawl
