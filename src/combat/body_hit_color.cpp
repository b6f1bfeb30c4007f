#include "combat/body_hit_color.hpp"

#include <cmath>

#include "fighters/stats.hpp"

namespace ragbrawl {

namespace {

constexpr float kFlashTime = 1;
constexpr float kFadeRate = 2;  // fraction of the remaining way per second

}  // namespace

void Body_Hit_Color::on_create() {
    // A part without a sprite shows no flash; the component still runs its course.
    if (const SpriteRenderer* sprite = object().get<SpriteRenderer>()) basic_Color = sprite->color;
}

void Body_Hit_Color::on_start() {
    sprite_Renderer = object().get<SpriteRenderer>();
    flash_Time = kFlashTime;
    q = 1;
    const Stats& stats = figure_stats(object());
    const float ratio = stats.hp / stats.hpFull;
    hp_Ratio = ratio > 0 ? ratio : 0;  // also maps the NaN of 0 / 0 to 0
    invoke(&Body_Hit_Color::Fade_Back, flash_Time);
}

void Body_Hit_Color::on_frame() {
    SpriteRenderer* sprite = sprite_Renderer.get();
    if (!sprite) return;
    if (q == 1)
        sprite->color = mathx::lerp(sprite->color, blood_Color, kFadeRate * dt());
    else if (q == 2)
        sprite->color = mathx::lerp(sprite->color, basic_Color, kFadeRate * dt());
}

void Body_Hit_Color::Fade_Back() {
    q = 2;
    const float fade_back = flash_Time * hp_Ratio;
    // Hit points over a zero capacity give an endless fade back: the end never comes.
    if (std::isfinite(fade_back)) invoke(&Body_Hit_Color::Fade_End, fade_back);
}

void Body_Hit_Color::Fade_End() {
    q = 0;
    // The oldest flash on the part goes, which is not necessarily this one.
    // One already on its way out this frame no longer counts as found.
    if (Body_Hit_Color* oldest = object().get_if<Body_Hit_Color>([](const Body_Hit_Color& f) { return f.alive(); }))
        scene().remove_component(*oldest);
}

}  // namespace ragbrawl
