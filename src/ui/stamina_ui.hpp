// HUD readout of a fighter's stamina.
#pragma once

#include "ui/vital_ui.hpp"

namespace ragbrawl {

class Stamina_UI : public Vital_UI {
public:
    static constexpr const char* kTypeName = "Stamina_UI";
    void on_frame() override { show("Stamina ", &Stats::stamina); }
};

}  // namespace ragbrawl
