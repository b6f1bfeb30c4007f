/*
 * Runs a coin from its birth to its pickup. on_start picks a scatter point and books Scatter_End;
 * each fixed step then sets the size and pushes the body. The trigger hook only sets taken_b and
 * the stronger force, and the steps after it do the shrinking.
 */
#include "pickups/coin.hpp"

#include "platform/core/random.hpp"

namespace ragbrawl {

namespace {
constexpr float kGrowToward = 3;      // the pop-in eases toward this, past the natural scale
constexpr float kShrinkToward = -10;  // the shrink eases toward this, so it ends in a few steps
}  // namespace

void Coin::on_start() {
    // Read before Grow_Start sets the object's scale to 0; later the natural size would be lost.
    scale_Shrink = natural_scale();
    const float dx = random().range(-3, 3);
    const float dy = random().range(-0.1f, 3);
    v_Spawn = (this_Tran->position() + Vec3{dx, dy, 0}).xy();
    scatter_b = true;
    scatter_Mult = random().range(0.5f, 2);
    Grow_Start();
}

void Coin::Grow_Start() {
    scale_Full = natural_scale();
    set_scale(object(), 0);
    grow_b = true;
    invoke(&Coin::Scatter_End, random().range(0.1f, 2));
}

void Coin::Scatter_End() { scatter_b = false; }

void Coin::on_trigger_begin(Collider2D& other) {
    if (&other != targ_Coll.get() || taken_b) return;
    taken_b = true;
    force = force_Rush;
    Manager_->Coins_Plus(1);
}

void Coin::on_fixed_step() {
    if (taken_b) {
        // With a size of 1 and a dt of 0.02 the steps give 0.78, 0.56, 0.35, 0.15 and -0.06, which
        // ends the coin.
        scale_Shrink = mathx::lerp(scale_Shrink, kShrinkToward, dt());
        set_scale(*ps_Tran, scale_Shrink);
        set_scale(object(), scale_Shrink);
        tr->start_width = scale_Shrink;
        tr->time = scale_Shrink;
        if (scale_Shrink <= 0) scene().destroy(object());
    } else if (grow_b && scale_Grow < scale_Full) {
        scale_Grow = mathx::lerp(scale_Grow, kGrowToward, dt());
        set_scale(object(), scale_Grow);
    } else {
        tr->emitting = true;
    }

    const Vec2 here = this_Tran->position().xy();
    if (scatter_b) {
        v = mathx::normalized(v_Spawn - here);
        rb->add_force(v * force * scatter_Mult);
    } else {
        v = mathx::normalized(targ_Tran->position().xy() - here);
        rb->add_force(v * force);
    }
}

}  // namespace ragbrawl
