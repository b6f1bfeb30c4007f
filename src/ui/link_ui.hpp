// Button to the game's own store page.
#pragma once

#include "platform/core/runtime.hpp"

namespace ragbrawl {

class Link_UI : public Component {
public:
    static constexpr const char* kTypeName = "Link_UI";

    template <class V>
    void describe(V& v) {
        v.step("Link_UI_Tap", &Link_UI::Link_UI_Tap);
    }

    void Link_UI_Tap();
};

}  // namespace ragbrawl
