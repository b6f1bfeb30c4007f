/*
 * Loads the shop scene on a tap and destroys the button's object when the delayed call fires.
 */
#include "ui/shop_ui.hpp"

#include "platform/app/app.hpp"

namespace ragbrawl {

void Shop_UI::Shop_UI_Button_Tap() { app_of(*this).load_scene("1"); }

void Shop_UI::Button_Remove() { scene().destroy(object()); }

}  // namespace ragbrawl
