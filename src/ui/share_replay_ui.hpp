// "Share replay" on the game-over card and the winner screen: shown with the card where the
// platform can share the recorded run (the browser), and nowhere else.
#pragma once

#include "platform/core/runtime.hpp"

namespace ragbrawl {

class Share_Replay_UI : public Component {
public:
    static constexpr const char* kTypeName = "Share_Replay_UI";

    ObjRef panel;   // the card: the button shows while it does
    ObjRef button;  // "Share replay"

    template <class V>
    void describe(V& v) {
        v.field("panel", panel);
        v.field("button", button);
        v.step("Share_Tap", &Share_Replay_UI::Share_Tap);
    }

    void on_frame() override;
    void Share_Tap();
};

}  // namespace ragbrawl
