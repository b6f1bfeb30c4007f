// The K.O. beat: on every killing blow the picture closes in for a moment and lets go again.
// Only the drawn view moves (the camera's render-only zoom); the camera object, the simulation
// and its clocks never hear of it. On real time, standing still while the game is paused by the
// player or in the background, and playing on under a screen that holds the game (game over).
#pragma once

#include <string>

#include "combat/figure_deaths.hpp"
#include "platform/core/runtime.hpp"
#include "platform/services/rendering.hpp"

namespace ragbrawl {

class KO_Beat : public Component {
public:
    static constexpr const char* kTypeName = "KO_Beat";

    Ref<Camera> cam;
    float zoom = 0.8f;         // the view's height at the peak, as a fraction of the camera's
    float seconds = 0.75f;     // real seconds of the whole beat
    float in_Seconds = 0.08f;  // of which closing in

    template <class V>
    void describe(V& v) {
        v.field("cam", cam);
        v.field("zoom", zoom);
        v.field("seconds", seconds);
        v.field("in_Seconds", in_Seconds);
    }

    void on_frame() override;
    void on_destroy() override;
    bool validate(std::string& error) const override;

private:
    FigureDeaths deaths_;
    float age_ = -1;  // real seconds into the beat; below 0 none plays
};

}  // namespace ragbrawl
