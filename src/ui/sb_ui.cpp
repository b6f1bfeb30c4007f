/*
 * Decides once, at scene start, whether the promotion panel stays, then serves its two buttons.
 */
#include "ui/sb_ui.hpp"

#include "platform/app/app.hpp"
#include "platform/services/prefs.hpp"
#include "run/saved_keys.hpp"

namespace ragbrawl {

void SB_UI::on_start() {
    // The limit is inclusive: a best score of 4 removes the panel, 5 keeps it.
    if (app_of(*this).prefs().get_int(saved_key::score_Best.key) <= kMaxHiddenBestScore) scene().destroy(object());
}

void SB_UI::SB_UI_Tap() { app_of(*this).open_url(app_of(*this).settings().other_store_url); }

// Nothing is saved here, so the next start decides by the score alone.
void SB_UI::Close() { scene().destroy(object()); }

}  // namespace ragbrawl
