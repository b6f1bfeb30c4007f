// A HUD bar that measures a fighter's hit points or stamina against its capacity, and warns
// while the value runs low: the bar pulses toward red and a warning label shows.
#pragma once

#include <vector>

#include "fighters/stats.hpp"
#include "platform/core/runtime.hpp"
#include "platform/services/ui.hpp"

namespace ragbrawl {

class HUD_Gauge : public Component {
public:
    static constexpr const char* kTypeName = "HUD_Gauge";
    enum Measure { Hp = 0, Stamina = 1 };

    Ref<Stats> Stats_;
    int measure = Hp;
    Ref<UIRect> bar;         // its width follows the fraction
    Ref<Image> bar_Image;    // its colour pulses while low
    float full_width = 150;  // reference pixels at a full gauge
    float low_fraction = 0;  // warn below this fraction of the capacity; 0 never warns
    ObjRef warning;          // shown while low (optional)

    template <class V>
    void describe(V& v) {
        static const std::vector<std::string_view> kMeasure{"hp", "stamina"};
        v.field("Stats", Stats_);
        v.choice("measure", measure, kMeasure);
        v.field("bar", bar);
        v.field("bar_Image", bar_Image);
        v.field("full_width", full_width);
        v.field("low_fraction", low_fraction);
        v.field("warning", warning);
    }

    void on_start() override;
    void on_frame() override;

    float fraction() const { return fraction_; }
    bool low() const { return low_; }

private:
    Color32 base_{};
    float fraction_ = 1;
    bool low_ = false;
    float clock_ = 0;  // real seconds, for the pulse
};

}  // namespace ragbrawl
