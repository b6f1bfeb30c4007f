#include "ui/stats_tablo.hpp"

#include <string>

#include "platform/app/app.hpp"
#include "platform/services/prefs.hpp"
#include "run/saved_keys.hpp"

namespace ragbrawl {

// The store keeps levels in range once the game's table is registered; reading through the range
// here too keeps prices right over any store.
std::int32_t Stats_Tablo::hp_price(std::int32_t level) {
    return saved_key::kHpPricePerLevel * saved_key::hp_level.nearest(level);
}

std::int32_t Stats_Tablo::stamina_price(std::int32_t level) {
    return saved_key::kStaminaPricePerLevel * saved_key::stamina_level.nearest(level);
}

void Stats_Tablo::Tablo_Refresh() {
    PrefStore& prefs = app_of(*this).prefs();
    hp_Bonus_Curr = saved_key::hp_level.nearest(prefs.get_int(saved_key::hp_level.key));
    hp_Buy_Price = hp_price(hp_Bonus_Curr);
    hp_Text->set_text("hp +1  Price " + std::to_string(hp_Buy_Price));

    stamina_Bonus_Curr = saved_key::stamina_level.nearest(prefs.get_int(saved_key::stamina_level.key));
    stamina_Buy_Price = stamina_price(stamina_Bonus_Curr);
    stamina_Text->set_text("stamina +1  Price " + std::to_string(stamina_Buy_Price));
}

// The price and level used are the ones shown (the last refresh), not a fresh read. At the
// highest level nothing more is sold.
void Stats_Tablo::HP_Buy() {
    if (hp_Bonus_Curr < saved_key::hp_level.max && hp_Buy_Price <= Manager_->coins) {
        {
            // Coins and level are saved together or not at all.
            const PrefStore::Batch purchase = app_of(*this).prefs().batch();
            Manager_->Coins_Minus(hp_Buy_Price);
            app_of(*this).prefs().set_int(saved_key::hp_level.key, hp_Bonus_Curr + 1);
        }
        Tablo_Refresh();
    }
}

void Stats_Tablo::Stamina_Buy() {
    if (stamina_Bonus_Curr < saved_key::stamina_level.max && stamina_Buy_Price <= Manager_->coins) {
        {
            const PrefStore::Batch purchase = app_of(*this).prefs().batch();
            Manager_->Coins_Minus(stamina_Buy_Price);
            app_of(*this).prefs().set_int(saved_key::stamina_level.key, stamina_Bonus_Curr + 1);
        }
        Tablo_Refresh();
    }
}

}  // namespace ragbrawl
