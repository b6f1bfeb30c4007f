#include "ui/link_ui.hpp"

#include "platform/app/app.hpp"

void Link_UI::Link_UI_Tap() { app().open_url(app().settings().own_store_url); }
