#include "ui/shop_offer_ui.hpp"

#include <string>

namespace ragbrawl {

namespace {
constexpr Color32 kDisabledImage{70, 74, 86, 255};
constexpr Color32 kDisabledText{150, 154, 165, 255};
}  // namespace

void Shop_Offer_UI::on_start() {
    if (Image* img = button_Image.get()) image_color_ = img->color;
    if (Text* t = button_Text.get()) text_color_ = t->color;
    click_clip_ = button->click_clip;
}

void Shop_Offer_UI::on_frame() {
    const Stats_Tablo& board = *Stats_Tablo_;
    const std::int32_t level = offer == Hp ? board.hp_Bonus_Curr : board.stamina_Bonus_Curr;
    const std::int32_t price = offer == Hp ? board.hp_Buy_Price : board.stamina_Buy_Price;
    const Manager* m = board.Manager_.get();
    affordable_ = m && price <= m->coins;  // the board's own test
    bonus_Text->set_text("Bonus now +" + std::to_string(level) + (offer == Hp ? " hp" : " stamina"));
    // The board ignores a purchase it cannot pay for without a sound; so does its button.
    button->click_clip = affordable_ ? click_clip_ : std::string();
    if (Image* img = button_Image.get()) img->color = affordable_ ? image_color_ : kDisabledImage;
    if (Text* t = button_Text.get()) t->color = affordable_ ? text_color_ : kDisabledText;
}

}  // namespace ragbrawl
