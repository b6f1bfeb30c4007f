// Button back to the fight scene (build index 0) from the shop, for screens without a back key.
#pragma once

#include "platform/core/runtime.hpp"

namespace ragbrawl {

class Back_UI : public Component {
public:
    static constexpr const char* kTypeName = "Back_UI";

    template <class V>
    void describe(V& v) {
        v.step("Back_UI_Tap", &Back_UI::Back_UI_Tap);
    }

    void Back_UI_Tap();
};

}  // namespace ragbrawl
