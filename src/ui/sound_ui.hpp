// Sound on/off toggle with an icon; the choice is saved under "soundOnOff" (0 on, 1 muted).
// The button leaves the scene 3 seconds after it first shows.
#pragma once

#include <optional>
#include <string>

#include "platform/core/runtime.hpp"
#include "platform/services/ui.hpp"

namespace ragbrawl {

class Sound_UI : public Component {
public:
    static constexpr const char* kTypeName = "Sound_UI";
    static constexpr float kShownSeconds = 3;

    std::string soundOnSpite;
    std::string soundOffSprite;
    Ref<Image> iconImage;

    template <class V>
    void describe(V& v) {
        v.field("soundOnSpite", soundOnSpite);
        v.field("soundOffSprite", soundOffSprite);
        v.field("iconImage", iconImage);
        v.step("SoundUIButtonTap", &Sound_UI::SoundUIButtonTap);
        v.step("Button_Remove", &Sound_UI::Button_Remove);
    }

    void on_create() override;
    void on_start() override { invoke(&Sound_UI::Button_Remove, kShownSeconds); }

    void SoundUIButtonTap();
    // The toggle of this button, which the pause overlay's sound button shares: saved 1 (muted)
    // turns the sound on and saves 0, saved 0 turns it off and saves 1, other saved values leave
    // it as it is. Every sound button of the scene shows the new state (the tapped one must have
    // its icon). Returns whether the sound is on now, or nothing when it stayed.
    static std::optional<bool> toggle(Component& tapped);
    // Run by the delayed call only.
    void Button_Remove();

private:
    void Sound_On();
    void Sound_Off();
};

}  // namespace ragbrawl
