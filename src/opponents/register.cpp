/*
 * Adds six component types to the caller's registry in one call; a further type needs its include
 * and its own add line here.
 */
#include "opponents/register.hpp"

#include "opponents/block.hpp"
#include "opponents/bot_0_conn.hpp"
#include "opponents/bots_spawn.hpp"
#include "opponents/calm_start.hpp"
#include "opponents/extra_conn.hpp"
#include "opponents/fireball_defe.hpp"

namespace ragbrawl {

void register_opponents(ComponentRegistry& r) {
    r.add<Bot_0_Conn>();
    r.add<Bots_Spawn>();
    r.add<Calm_Start>();
    r.add<Extra_Conn>();
    r.add<Fireball_Defe>();
    r.add<Block>();
}

}  // namespace ragbrawl
