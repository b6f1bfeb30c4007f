// A short-lived hit flash on a body part: tints the sprite toward the figure's blood colour for
// one second, fades back for a time that shrinks with the figure's hit points, then removes
// itself. Added at run time by Weapon, which sets blood_Color right after the add.
#pragma once

#include <cstdint>

#include "platform/core/math.hpp"
#include "platform/core/runtime.hpp"
#include "platform/services/rendering.hpp"

namespace ragbrawl {

class Body_Hit_Color : public Component {
public:
    static constexpr const char* kTypeName = "Body_Hit_Color";

    Ref<SpriteRenderer> sprite_Renderer;
    float hp_Ratio = 0;
    float flash_Time = 0;
    Color blood_Color;
    Color basic_Color;
    std::int32_t q = 0;  // 1 toward blood_Color, 2 back toward basic_Color, 0 finished

    template <class V>
    void describe(V& v) {
        v.field("sprite_Renderer", sprite_Renderer);
        v.field("hp_Ratio", hp_Ratio);
        v.field("flash_Time", flash_Time);
        v.field("blood_Color", blood_Color);
        v.field("basic_Color", basic_Color);
        v.field("q", q);
        v.step("Fade_Back", &Body_Hit_Color::Fade_Back);
        v.step("Fade_End", &Body_Hit_Color::Fade_End);
    }

    void on_create() override;
    void on_start() override;
    void on_frame() override;

private:
    void Fade_Back();
    void Fade_End();
};

}  // namespace ragbrawl
