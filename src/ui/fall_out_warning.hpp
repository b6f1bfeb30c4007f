// The arena's edges and the fall-out zone made readable: markers stand at the two ends of what
// the objects named "ground" span, and a warning shows while the player flies toward an end (or is past
// one), before the fall that ends the run.
#pragma once

#include "fighters/stats.hpp"
#include "platform/core/runtime.hpp"
#include "platform/services/physics.hpp"
#include "platform/services/rendering.hpp"

namespace ragbrawl {

class Fall_Out_Warning : public Component {
public:
    static constexpr const char* kTypeName = "Fall_Out_Warning";

    Ref<Stats> Stats_;
    Ref<RigidBody2D> lead;        // the body whose flight is judged
    ObjRef warning;               // shown while warning
    ObjRef edge_L;                // placed on the ground's left end
    ObjRef edge_R;                // and on its right end
    Ref<SpriteRenderer> light_L;  // pulse while the player heads their way (optional)
    Ref<SpriteRenderer> light_R;
    float margin = 4;        // world units inside an end where heading out starts to warn
    float lookahead = 0.8f;  // seconds of the current flight judged ahead

    template <class V>
    void describe(V& v) {
        v.field("Stats", Stats_);
        v.field("lead", lead);
        v.field("warning", warning);
        v.field("edge_L", edge_L);
        v.field("edge_R", edge_R);
        v.field("light_L", light_L);
        v.field("light_R", light_R);
        v.field("margin", margin);
        v.field("lookahead", lookahead);
    }

    bool validate(std::string& error) const override;
    void on_start() override;
    void on_frame() override;

    // -1 toward the left end, 1 toward the right, 0 when there is no warning.
    int heading_out() const { return side_; }
    float left_end() const { return left_; }
    float right_end() const { return right_; }

private:
    void light(SpriteRenderer* s, Color base, bool on);

    float left_ = 0, right_ = 0, top_L_ = 0, top_R_ = 0;
    bool have_ground_ = false;
    int side_ = 0;
    float clock_ = 0;
    Color base_L_, base_R_;
};

}  // namespace ragbrawl
