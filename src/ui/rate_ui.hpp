// Rate-the-game panel: offered from a best score of 6 until used; using it pays 500 coins
// once and opens the game's own store page.
#pragma once

#include <cstdint>

#include "platform/core/runtime.hpp"
#include "run/manager.hpp"

namespace ragbrawl {

class Rate_UI : public Component {
public:
    static constexpr const char* kTypeName = "Rate_UI";
    static constexpr std::int32_t kMinBestScore = 6;
    static constexpr std::int32_t kReward = 500;

    Ref<Manager> Manager_;

    template <class V>
    void describe(V& v) {
        v.field("Manager", Manager_);
        v.step("Rate_UI_Tap", &Rate_UI::Rate_UI_Tap);
    }

    void on_start() override { Panel_Check(); }

    void Rate_UI_Tap();

private:
    void Panel_Check();
};

}  // namespace ragbrawl
