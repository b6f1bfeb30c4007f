/*
 * Shows the button while online play is possible and no cover is active; a missing cover hides
 * nothing, and a hidden button ignores taps.
 */
#include "ui/online_ui.hpp"

#include "platform/app/app.hpp"

namespace ragbrawl {

void Online_UI::on_frame() {
    GameObject* b = button.get();
    if (!b) return;
    const GameObject* c = cover.get();
    const bool show = app_of(*this).can_play_online() && !(c && c->active());
    if (b->active() != show) b->set_active(show);
}

void Online_UI::Play_Online_Tap() {
    const GameObject* b = button.get();
    if (b && b->active()) app_of(*this).play_online();
}

}  // namespace ragbrawl
