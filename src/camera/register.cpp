#include "camera/camera_conn.hpp"
#include "camera/hit_shake.hpp"
#include "camera/multiplayer_cam_target.hpp"
#include "game/register_all.hpp"

void register_camera(ComponentRegistry& r) {
    r.add<Camera_Conn>();
    r.add<Multiplayer_Cam_Target>();
    r.add<Hit_Shake>();
}
