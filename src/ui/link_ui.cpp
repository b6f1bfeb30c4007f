/*
 * A tap opens the store address held in the app's settings.
 */
#include "ui/link_ui.hpp"

#include "platform/app/app.hpp"

namespace ragbrawl {

void Link_UI::Link_UI_Tap() { app_of(*this).open_url(app_of(*this).settings().own_store_url); }

}  // namespace ragbrawl
