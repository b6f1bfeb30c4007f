#include "ui/rate_ui.hpp"

#include "platform/app.hpp"
#include "platform/prefs.hpp"

void Rate_UI::Rate_UI_Tap() {
    {
        // The panel is marked used and the reward paid in one save.
        const PrefStore::Batch reward = app().prefs().batch();
        app().prefs().set_int("rate", 1);
        Manager_->Coins_Plus(kReward);
    }
    app().open_url(app().settings().own_store_url);
    Panel_Check();
}

void Rate_UI::Panel_Check() {
    PrefStore& prefs = app().prefs();
    if (prefs.get_int("score_Best") < kMinBestScore)
        scene().destroy(object());
    else if (prefs.get_int("rate") == 1)
        scene().destroy(object());
}
