/*
 * Rebuilds the label each frame from the fighter's current hit points.
 */
#include "ui/hp_ui.hpp"

#include "platform/services/number_format.hpp"

namespace ragbrawl {

void HP_UI::on_frame() {
    std::string line = "hp " + format_n0(Stats_->hp);
    text->set_text(std::move(line));
}

}  // namespace ragbrawl
