/*
 * Averages two positions every frame: (2, 0) and (6, 4) put the object at (4, 2).
 */
#include "camera/multiplayer_cam_target.hpp"

namespace ragbrawl {

void Multiplayer_Cam_Target::on_frame() {
    v_0 = tran_0->position().xy();
    v_1 = tran_1->position().xy();
    v_This = (v_0 + v_1) / 2;
    this_Tran->set_position(Vec3{v_This.x, v_This.y, 0});
}

}  // namespace ragbrawl
