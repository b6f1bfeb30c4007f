// The pause overlay's way back into full screen: its button shows only where the device can go
// full screen and the game is not in it (a phone's browser after the player left it).
#pragma once

#include "platform/core/runtime.hpp"

namespace ragbrawl {

class Fullscreen_UI : public Component {
public:
    static constexpr const char* kTypeName = "Fullscreen_UI";

    ObjRef button;  // shown while full screen is offered

    template <class V>
    void describe(V& v) {
        v.field("button", button);
        v.step("Fullscreen_Tap", &Fullscreen_UI::Fullscreen_Tap);
    }

    void on_frame() override;
    void Fullscreen_Tap();
};

}  // namespace ragbrawl
