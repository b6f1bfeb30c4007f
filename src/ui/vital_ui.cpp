#include "ui/vital_ui.hpp"

#include <string>

#include "platform/services/number_format.hpp"

namespace ragbrawl {

void Vital_UI::show(std::string_view label, float Stats::*value) {
    // Built in a buffer that keeps its capacity, and copied only when it changed: big hit points
    // outgrow the string's inline room, and a fresh string each frame would allocate.
    line_.assign(label);
    append_n0(line_, static_cast<double>((*Stats_).*value));
    if (text->text != line_) text->text.assign(line_);
}

}  // namespace ragbrawl
