/*
 * One step loads the multiplayer scene; the other destroys the button's whole object.
 */
#include "ui/multiplayer_ui.hpp"

#include "platform/app/app.hpp"

namespace ragbrawl {

void Multiplayer_UI::Multiplayer_UI_Button_Tap() { app_of(*this).load_scene("2"); }

void Multiplayer_UI::Button_Remove() { scene().destroy(object()); }

}  // namespace ragbrawl
