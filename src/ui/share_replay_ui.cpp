/*
 * Keeps the share button in step with its card each frame and passes a tap on to the app.
 */
#include "ui/share_replay_ui.hpp"

#include "platform/app/app.hpp"

namespace ragbrawl {

void Share_Replay_UI::on_frame() {
    // Without a button there is nothing to do; without a panel the button is hidden.
    GameObject* b = button.get();
    if (!b) return;
    const GameObject* p = panel.get();
    const bool show = app_of(*this).can_share_replay() && p && p->active();
    if (b->active() != show) b->set_active(show);
}

void Share_Replay_UI::Share_Tap() { app_of(*this).share_replay(); }

}  // namespace ragbrawl
