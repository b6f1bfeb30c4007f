/*
 * Hands each component class of the run to the given registry by type; a further class takes one
 * more add call.
 */
#include "run/register.hpp"

#include "platform/core/runtime.hpp"
#include "run/admob.hpp"
#include "run/arena_turn.hpp"
#include "run/manager.hpp"
#include "run/music_loop.hpp"
#include "run/scenes_conn.hpp"

namespace ragbrawl {

void register_run(ComponentRegistry& r) {
    r.add<Manager>();
    r.add<Scenes_Conn>();
    r.add<AdMob>();
    r.add<Arena_Turn>();
    r.add<Music_Loop>();
}

}  // namespace ragbrawl
