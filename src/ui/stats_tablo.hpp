// The shop board: hit-point and stamina upgrades bought with coins; levels live in the
// preference store, the fields are the copy taken by the last refresh. A level stops at the
// highest one whose price still fits a saved integer.
#pragma once

#include <cstdint>

#include "platform/core/runtime.hpp"
#include "platform/services/ui.hpp"
#include "run/manager.hpp"

namespace ragbrawl {

class Stats_Tablo : public Component {
public:
    static constexpr const char* kTypeName = "Stats_Tablo";

    Ref<Manager> Manager_;
    std::int32_t hp_Buy_Price = 0;
    std::int32_t stamina_Buy_Price = 0;
    std::int32_t hp_Bonus_Curr = 0;
    std::int32_t stamina_Bonus_Curr = 0;
    Ref<Text> hp_Text;
    Ref<Text> stamina_Text;

    template <class V>
    void describe(V& v) {
        v.field("Manager", Manager_);
        v.field("hp_Buy_Price", hp_Buy_Price);
        v.field("stamina_Buy_Price", stamina_Buy_Price);
        v.field("hp_Bonus_Curr", hp_Bonus_Curr);
        v.field("stamina_Bonus_Curr", stamina_Bonus_Curr);
        v.field("hp_Text", hp_Text);
        v.field("stamina_Text", stamina_Text);
        v.step("HP_Buy", &Stats_Tablo::HP_Buy);
        v.step("Stamina_Buy", &Stats_Tablo::Stamina_Buy);
    }

    void on_start() override { Tablo_Refresh(); }

    // The price of the next upgrade at a saved level (read through the level's range).
    static std::int32_t hp_price(std::int32_t level);
    static std::int32_t stamina_price(std::int32_t level);

    // Button handlers: buy one level at the price shown, if the coins cover it.
    void HP_Buy();
    void Stamina_Buy();

private:
    void Tablo_Refresh();
};

}  // namespace ragbrawl
