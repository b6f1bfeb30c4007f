/*
 * Writes the fighter's stamina, in the game's number format, into its label.
 */
#include "ui/stamina_ui.hpp"

#include "platform/services/number_format.hpp"

namespace ragbrawl {

void Stamina_UI::on_frame() {
    std::string line = "Stamina " + format_n0(Stats_->stamina);
    text->set_text(std::move(line));
}

}  // namespace ragbrawl
