#include "ui/sb_ui.hpp"

#include "platform/app/app.hpp"
#include "platform/services/prefs.hpp"

namespace ragbrawl {

void SB_UI::on_start() {
    if (app_of(*this).prefs().get_int("score_Best") <= kMaxHiddenBestScore) scene().destroy(object());
}

void SB_UI::SB_UI_Tap() { app_of(*this).open_url(app_of(*this).settings().other_store_url); }

void SB_UI::Close() { scene().destroy(object()); }

}  // namespace ragbrawl
