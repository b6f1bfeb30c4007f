// The pause overlay's vibration switch, on devices that vibrate: "Vibration on" / "Vibration off",
// kept among the device settings (Hit_Haptics reads it).
#pragma once

#include "platform/core/runtime.hpp"
#include "platform/services/ui.hpp"

namespace ragbrawl {

class Vibration_UI : public Component {
public:
    static constexpr const char* kTypeName = "Vibration_UI";

    ObjRef button;  // shown where the device can vibrate
    Ref<Text> label;

    template <class V>
    void describe(V& v) {
        v.field("button", button);
        v.field("label", label);
        v.step("Vibration_Tap", &Vibration_UI::Vibration_Tap);
    }

    void on_frame() override;
    void Vibration_Tap();

private:
    void refresh();
};

}  // namespace ragbrawl
