/*
 * Pushes the lead body towards its target in randomly timed shoves, with the aim recomputed each
 * frame and its random error redrawn on a separate timer.
 */
#include "opponents/extra_conn.hpp"

#include "platform/core/random.hpp"
#include "platform/services/physics.hpp"

namespace ragbrawl {

GameObject& Extra_Conn::lead() const {
    if (objs.empty()) throw MissingReference("Extra_Conn.objs[0] (the list is empty)");
    return *objs[0];
}

void Extra_Conn::on_start() {
    Thrust();
    Aim_Refresh();
}

void Extra_Conn::Thrust() {
    // A dead figure ends the chain for good: nothing schedules it again.
    if (!(Stats_->hp > 0)) return;
    // Between 10000 and 50000, applied along vT.
    force = 10000 * random().range(1, 5);
    lead_body_of(objs, "Extra_Conn").add_force(Vec2{vT.x * force, vT.y * force});
    invoke(&Extra_Conn::Thrust, random().range(0, 5));
}

void Extra_Conn::Aim_Refresh() {
    const float rx = random().range(-2, 2);
    const float ry = random().range(-2, 2);
    vR = Vec3{rx, ry, 0};
    // Unlike Thrust, this chain goes on after death.
    invoke(&Extra_Conn::Aim_Refresh, random().range(0, 2));
}

// vC shifts the aim point by a steady offset, vR by the random one.
void Extra_Conn::on_frame() { vT = mathx::normalized(target->position() - lead().position() + vC + vR); }

}  // namespace ragbrawl
