/*
 * A single tap handler that asks the app for scene 0.
 */
#include "ui/back_ui.hpp"

#include "platform/app/app.hpp"

namespace ragbrawl {

void Back_UI::Back_UI_Tap() { app_of(*this).load_scene_async(0); }

}  // namespace ragbrawl
