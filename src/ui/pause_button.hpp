// The on-screen pause of touch screens: a tap does what Space and "Fire2" do, pausing a running
// game or resuming the player's (or the window's) pause. A hold or the card is ended by its own
// screen, never by this button.
#pragma once

#include "platform/core/runtime.hpp"

namespace ragbrawl {

class Pause_Button : public Component {
public:
    static constexpr const char* kTypeName = "Pause_Button";

    template <class V>
    void describe(V& v) {
        v.step("Pause_Tap", &Pause_Button::Pause_Tap);
    }

    void Pause_Tap();
};

}  // namespace ragbrawl
