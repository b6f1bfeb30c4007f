// "Play online" on the duel's screen: shown where the platform can open a room for an online duel
// (the browser) and while the local duel is on (not over its winner screen); a tap asks the
// platform to open one.
#pragma once

#include "platform/core/runtime.hpp"

namespace ragbrawl {

class Online_UI : public Component {
public:
    static constexpr const char* kTypeName = "Online_UI";

    ObjRef button;  // "Play online"
    ObjRef cover;   // while this is up (the winner screen), the button hides

    template <class V>
    void describe(V& v) {
        v.field("button", button);
        v.field("cover", cover);
        v.step("Play_Online_Tap", &Online_UI::Play_Online_Tap);
    }

    void on_frame() override;
    void Play_Online_Tap();
};

}  // namespace ragbrawl
