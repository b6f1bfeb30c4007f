// The pause overlay: shown while the game is paused (Space, "Fire2", focus loss), with resume,
// the sound on/off setting, the master volume and what Escape will do from here.
#pragma once

#include "combat/slow_mo.hpp"
#include "platform/core/runtime.hpp"
#include "platform/services/ui.hpp"

namespace ragbrawl {

class App;

// Sets and saves the master volume (0..1, kept to tenths) among the device settings.
void set_saved_volume(App& app, float volume);

class Pause_UI : public Component {
public:
    static constexpr const char* kTypeName = "Pause_UI";

    Ref<Slow_Mo> Slow_Mo_;  // carried by scene data: the pause is the app's, Slow_Mo turns it into time
    ObjRef panel;           // everything of the overlay; shown while paused
    Ref<Text> sound_Text;   // "Sound on" / "Sound off"
    Ref<Image> sound_Icon;
    Ref<Text> volume_Text;     // "Volume 70 %"
    Ref<UIRect> volume_Fill;   // the slider's filled part
    float volume_width = 400;  // reference pixels of a full slider
    Ref<Text> escape_Text;     // what Escape does from this scene

    template <class V>
    void describe(V& v) {
        v.field("Slow_Mo", Slow_Mo_);
        v.field("panel", panel);
        v.field("sound_Text", sound_Text);
        v.field("sound_Icon", sound_Icon);
        v.field("volume_Text", volume_Text);
        v.field("volume_Fill", volume_Fill);
        v.field("volume_width", volume_width);
        v.field("escape_Text", escape_Text);
        v.step("Resume_Tap", &Pause_UI::Resume_Tap);
        v.step("Sound_Tap", &Pause_UI::Sound_Tap);
        v.step("Volume_Down_Tap", &Pause_UI::Volume_Down_Tap);
        v.step("Volume_Up_Tap", &Pause_UI::Volume_Up_Tap);
        v.step("Panel_Tap", &Pause_UI::Panel_Tap);
    }

    void on_start() override;
    void on_frame() override;

    void Resume_Tap();
    // The menu's sound button's toggle (Sound_UI::toggle).
    void Sound_Tap();
    void Volume_Down_Tap();
    void Volume_Up_Tap();
    // A tap on the card between its buttons stays there; only the dimmed space around resumes.
    void Panel_Tap() {}

private:
    void refresh();
};

// One notch of the volume slider: a tap sets the volume to `level` tenths.
class Volume_Step : public Component {
public:
    static constexpr const char* kTypeName = "Volume_Step";
    std::int32_t level = 10;

    template <class V>
    void describe(V& v) {
        v.field("level", level);
        v.step("Volume_Step_Tap", &Volume_Step::Volume_Step_Tap);
    }
    void Volume_Step_Tap();
};

}  // namespace ragbrawl
