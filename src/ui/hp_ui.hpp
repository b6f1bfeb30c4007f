// HUD readout of a fighter's hit points.
#pragma once

#include "fighters/stats.hpp"
#include "platform/core/runtime.hpp"
#include "platform/services/ui.hpp"

namespace ragbrawl {

class HP_UI : public Component {
public:
    static constexpr const char* kTypeName = "HP_UI";
    Ref<Text> text;
    Ref<Stats> Stats_;

    template <class V>
    void describe(V& v) {
        v.field("text", text);
        v.field("Stats", Stats_);
    }
    // Rebuilt every frame, changed or not: the label always shows the last frame's value.
    void on_frame() override;
};

}  // namespace ragbrawl
