/*
 * Adds the fighters' component classes to the registry; the two feet and the torso have separate
 * entries although they share one base, and that base, `Player_Ground_Sensor`, declares no
 * `kTypeName` and is not added.
 */
#include "fighters/register.hpp"

#include "fighters/conn_obj.hpp"
#include "fighters/grab.hpp"
#include "fighters/ground_sensors.hpp"
#include "fighters/ignore_coll.hpp"
#include "fighters/player_0_stats.hpp"
#include "fighters/player_conn.hpp"
#include "fighters/rigi_com.hpp"
#include "fighters/stats.hpp"
#include "platform/core/runtime.hpp"

namespace ragbrawl {

void register_fighters(ComponentRegistry& r) {
    r.add<Stats>();
    r.add<Player_0_Stats>();
    r.add<Player_Conn>();
    r.add<Rigi_COM>();
    r.add<Ignore_Coll>();
    r.add<Grab>();
    r.add<Conn_Obj>();
    r.add<Grounding>();
    r.add<P_Foot_L_0>();
    r.add<P_Foot_R_0>();
    r.add<Torso_3>();
    r.add<P_Head>();
}

}  // namespace ragbrawl
