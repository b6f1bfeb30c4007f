// One offer of the shop board, presented: the bonus bought so far beside the board's own label,
// and its buy button shown disabled (greyed, silent) while the coins do not cover the price.
#pragma once

#include <string>
#include <vector>

#include "platform/core/runtime.hpp"
#include "platform/services/ui.hpp"
#include "ui/stats_tablo.hpp"

namespace ragbrawl {

class Shop_Offer_UI : public Component {
public:
    static constexpr const char* kTypeName = "Shop_Offer_UI";
    enum Offer { Hp = 0, Stamina = 1 };

    Ref<Stats_Tablo> Stats_Tablo_;
    int offer = Hp;
    Ref<Text> bonus_Text;     // "Bonus now +3 hp"
    Ref<Button> button;       // the buy button
    Ref<Image> button_Image;  // greyed while disabled
    Ref<Text> button_Text;

    template <class V>
    void describe(V& v) {
        static const std::vector<std::string_view> kOffer{"hp", "stamina"};
        v.field("Stats_Tablo", Stats_Tablo_);
        v.choice("offer", offer, kOffer);
        v.field("bonus_Text", bonus_Text);
        v.field("button", button);
        v.field("button_Image", button_Image);
        v.field("button_Text", button_Text);
    }

    void on_start() override;
    void on_frame() override;
    bool affordable() const { return affordable_; }

private:
    bool affordable_ = true;
    Color32 image_color_{};
    Color32 text_color_{};
    std::string click_clip_;
};

}  // namespace ragbrawl
