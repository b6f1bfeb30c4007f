// Screen shake on heavy hits, for the eye only: an impact strong enough to slow the game (its
// slow-motion target drops) shakes the drawn view for a moment. The camera object keeps the
// position the follow camera gives it; the offset goes to the camera's render-only shake.
#pragma once

#include "combat/slow_mo.hpp"
#include "platform/core/runtime.hpp"
#include "platform/services/rendering.hpp"

namespace ragbrawl {

class Hit_Shake : public Component {
public:
    static constexpr const char* kTypeName = "Hit_Shake";

    Ref<Camera> cam;
    Ref<Slow_Mo> Slow_Mo_;
    float amplitude = 0.5f;  // world units at the strongest
    float duration = 0.35f;  // real seconds

    template <class V>
    void describe(V& v) {
        v.field("cam", cam);
        v.field("Slow_Mo", Slow_Mo_);
        v.field("amplitude", amplitude);
        v.field("duration", duration);
    }

    void on_start() override;
    void on_frame() override;

private:
    float last_y_ = 1;
    float left_ = 0;      // real seconds of shake left
    float strength_ = 0;  // 0..1
    float clock_ = 0;
};

}  // namespace ragbrawl
