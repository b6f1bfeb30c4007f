#include "ui/rate_ui.hpp"

#include "platform/app/app.hpp"
#include "platform/services/prefs.hpp"
#include "run/saved_keys.hpp"

namespace ragbrawl {

void Rate_UI::Rate_UI_Tap() {
    {
        // The panel is marked used and the reward paid in one save.
        const PrefStore::Batch reward = app_of(*this).prefs().batch();
        app_of(*this).prefs().set_int(saved_key::rate.key, 1);
        Manager_->Coins_Plus(kReward);
    }
    app_of(*this).open_url(app_of(*this).settings().own_store_url);
    Panel_Check();
}

void Rate_UI::Panel_Check() {
    PrefStore& prefs = app_of(*this).prefs();
    if (prefs.get_int(saved_key::score_Best.key) < kMinBestScore || prefs.get_int(saved_key::rate.key) == 1)
        scene().destroy(object());
}

}  // namespace ragbrawl
