/*
 * Averages the velocities of two bodies each fixed step and derives from it both how fast the
 * camera closes on its target and how wide it sees.
 */
#include "camera/camera_conn.hpp"

#include <algorithm>
#include <cmath>

namespace ragbrawl {

namespace {
constexpr float kMinSize = 9;
constexpr float kMaxSize = 18;
}  // namespace

void Camera_Conn::on_fixed_step() {
    if (rigi.size() < 2) return;
    const float step = dt();
    // Opposite velocities cancel here. A mean of (9, 2) gives a speed of 18 / 4.5 = 4.
    velo = (rigi[0]->velocity() + rigi[1]->velocity()) / 2;
    // The product, not the length: straight sideways or vertical motion does not zoom out.
    speed = std::fabs(velo.x * velo.y / 4.5f);
    targeting_speed = mathx::lerp(speed_X * 0.5f, speed, 4 * step);

    GameObject* cam_obj = camTran.get();
    GameObject* target_obj = targetTran.get();
    if (!cam_obj || !target_obj) return;
    const Vec3 from = cam_obj->position();
    const Vec3 goal = target_obj->position();
    // Keeps the camera's own depth; only x and y follow the target.
    cam_obj->set_position(mathx::lerp(from, Vec3{goal.x, goal.y, from.z}, step * targeting_speed));

    if (Camera* c = cam.get()) {
        const float size = mathx::lerp(c->orthographic_size, speed * speed_X, step / 7);
        c->orthographic_size = std::clamp(size, kMinSize, kMaxSize);
    }
}

}  // namespace ragbrawl
