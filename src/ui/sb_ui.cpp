#include "ui/sb_ui.hpp"

#include "platform/app/app.hpp"
#include "platform/services/prefs.hpp"

void SB_UI::on_start() {
    if (app().prefs().get_int("score_Best") <= kMaxHiddenBestScore) scene().destroy(object());
}

void SB_UI::SB_UI_Tap() { app().open_url(app().settings().other_store_url); }

void SB_UI::Close() { scene().destroy(object()); }
