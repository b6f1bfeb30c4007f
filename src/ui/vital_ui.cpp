#include "ui/vital_ui.hpp"

#include <string>

#include "platform/services/number_format.hpp"

namespace ragbrawl {

void Vital_UI::show(std::string_view label, float Stats::*value) {
    std::string line = std::string(label) + format_n0((*Stats_).*value);
    text->set_text(std::move(line));
}

}  // namespace ragbrawl
