// Button to the multiplayer scene ("2"); it leaves the scene 3 seconds after it first shows.
#pragma once

#include "platform/core/runtime.hpp"

namespace ragbrawl {

class Multiplayer_UI : public Component {
public:
    static constexpr const char* kTypeName = "Multiplayer_UI";
    static constexpr float kShownSeconds = 3;

    template <class V>
    void describe(V& v) {
        v.step("Multiplayer_UI_Button_Tap", &Multiplayer_UI::Multiplayer_UI_Button_Tap);
        v.step("Button_Remove", &Multiplayer_UI::Button_Remove);
    }

    void on_start() override { invoke(&Multiplayer_UI::Button_Remove, kShownSeconds); }

    void Multiplayer_UI_Button_Tap();
    // Run by the delayed call only.
    void Button_Remove();
};

}  // namespace ragbrawl
