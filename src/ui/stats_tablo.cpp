#include "ui/stats_tablo.hpp"

#include <string>

#include "platform/app/app.hpp"
#include "platform/services/prefs.hpp"

namespace ragbrawl {

namespace {

// Saved levels are plain 32-bit values; out-of-range results wrap instead of overflowing, so a
// tampered store cannot cause undefined behaviour.
std::int32_t wrap_mul(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}
std::int32_t wrap_add(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

}  // namespace

std::int32_t Stats_Tablo::hp_price(std::int32_t level) { return wrap_mul(kHpPricePerLevel, level); }
std::int32_t Stats_Tablo::stamina_price(std::int32_t level) { return wrap_mul(kStaminaPricePerLevel, level); }

void Stats_Tablo::Tablo_Refresh() {
    PrefStore& prefs = app_of(*this).prefs();
    hp_Bonus_Curr = prefs.get_int(kHpKey);
    hp_Buy_Price = hp_price(hp_Bonus_Curr);
    hp_Text->set_text("hp +1  Price " + std::to_string(hp_Buy_Price));

    stamina_Bonus_Curr = prefs.get_int(kStaminaKey);
    stamina_Buy_Price = stamina_price(stamina_Bonus_Curr);
    stamina_Text->set_text("stamina +1  Price " + std::to_string(stamina_Buy_Price));
}

// The price and level used are the ones shown (the last refresh), not a fresh read.
void Stats_Tablo::HP_Buy() {
    if (hp_Buy_Price <= Manager_->coins) {
        {
            // Coins and level are saved together or not at all.
            const PrefStore::Batch purchase = app_of(*this).prefs().batch();
            Manager_->Coins_Minus(hp_Buy_Price);
            app_of(*this).prefs().set_int(kHpKey, wrap_add(hp_Bonus_Curr, 1));
        }
        Tablo_Refresh();
    }
}

void Stats_Tablo::Stamina_Buy() {
    if (stamina_Buy_Price <= Manager_->coins) {
        {
            const PrefStore::Batch purchase = app_of(*this).prefs().batch();
            Manager_->Coins_Minus(stamina_Buy_Price);
            app_of(*this).prefs().set_int(kStaminaKey, wrap_add(stamina_Bonus_Curr, 1));
        }
        Tablo_Refresh();
    }
}

}  // namespace ragbrawl
