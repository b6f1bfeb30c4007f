// Panel promoting another game: shown from a best score of 5 until closed; comes back with the
// next scene load.
#pragma once

#include <cstdint>

#include "platform/core/runtime.hpp"

namespace ragbrawl {

class SB_UI : public Component {
public:
    static constexpr const char* kTypeName = "SB_UI";
    static constexpr std::int32_t kMaxHiddenBestScore = 4;

    template <class V>
    void describe(V& v) {
        v.step("SB_UI_Tap", &SB_UI::SB_UI_Tap);
        v.step("Close", &SB_UI::Close);
    }

    void on_start() override;

    // Opens the other game's store page; the panel stays.
    void SB_UI_Tap();
    void Close();
};

}  // namespace ragbrawl
