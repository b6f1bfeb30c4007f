/*
 * Adds five pickup component types to the caller's registry; a further type needs its include and
 * add line here.
 */
#include "pickups/register.hpp"

#include "pickups/coin.hpp"
#include "pickups/coins_spawn.hpp"
#include "pickups/item.hpp"
#include "pickups/item_double.hpp"
#include "pickups/items_spawn.hpp"

namespace ragbrawl {

void register_pickups(ComponentRegistry& r) {
    r.add<Coin>();
    r.add<Coins_Spawn>();
    r.add<Item>();
    r.add<Item_Double>();
    r.add<Items_Spawn>();
}

}  // namespace ragbrawl
