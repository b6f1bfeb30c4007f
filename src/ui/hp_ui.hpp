// HUD readout of a fighter's hit points.
#pragma once

#include "ui/vital_ui.hpp"

namespace ragbrawl {

class HP_UI : public Vital_UI {
public:
    static constexpr const char* kTypeName = "HP_UI";
    void on_frame() override { show("hp ", &Stats::hp); }
};

}  // namespace ragbrawl
