// What the HUD's hit-point and stamina readouts share: a label and the fighter whose vitals it
// shows, rebuilt every frame, changed or not, so the label always shows the last frame's value.
#pragma once

#include <string>
#include <string_view>

#include "fighters/stats.hpp"
#include "platform/core/runtime.hpp"
#include "platform/services/ui.hpp"

namespace ragbrawl {

class Vital_UI : public Component {
public:
    Ref<Text> text;
    Ref<Stats> Stats_;

    template <class V>
    void describe(V& v) {
        v.field("text", text);
        v.field("Stats", Stats_);
    }

protected:
    // `label` and the value in the game's number format.
    void show(std::string_view label, float Stats::*value);

private:
    std::string line_;
};

}  // namespace ragbrawl
