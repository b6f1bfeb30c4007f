// Button to the shop scene ("1"); it leaves the scene 4 seconds after it first shows.
#pragma once

#include "platform/core/runtime.hpp"

namespace ragbrawl {

class Shop_UI : public Component {
public:
    static constexpr const char* kTypeName = "Shop_UI";
    static constexpr float kShownSeconds = 4;

    template <class V>
    void describe(V& v) {
        v.step("Shop_UI_Button_Tap", &Shop_UI::Shop_UI_Button_Tap);
        v.step("Button_Remove", &Shop_UI::Button_Remove);
    }

    void on_start() override { invoke(&Shop_UI::Button_Remove, kShownSeconds); }

    void Shop_UI_Button_Tap();
    // Run by the delayed call only.
    void Button_Remove();
};

}  // namespace ragbrawl
