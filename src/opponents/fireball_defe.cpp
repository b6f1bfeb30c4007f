/*
 * Normalizing the XY offset makes the pull depend on direction alone, never on distance.
 */
#include "opponents/fireball_defe.hpp"

#include "platform/services/physics.hpp"

namespace ragbrawl {

void Fireball_Defe::on_fixed_step() {
    v = mathx::normalized((targ_Tran->position() - this_Tran->position()).xy());
    rb->add_force(Vec2{v.x * force, v.y * force});
}

}  // namespace ragbrawl
