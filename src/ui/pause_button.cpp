#include "ui/pause_button.hpp"

#include "platform/app/app.hpp"

namespace ragbrawl {

// The scene's Slow_Mo takes the pause up in this frame's hooks, as it does for the key.
void Pause_Button::Pause_Tap() {
    App& a = app_of(*this);
    switch (a.pause_reason()) {
        case PauseReason::None:
            a.request_pause(PauseReason::Player);
            break;
        case PauseReason::Player:
        case PauseReason::Focus:
            a.request_resume();
            break;
        case PauseReason::Card:
        case PauseReason::Hold:
            break;
    }
}

}  // namespace ragbrawl
