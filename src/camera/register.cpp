#include "camera/camera_conn.hpp"
#include "camera/multiplayer_cam_target.hpp"
#include "main/register_all.hpp"

void register_camera(ComponentRegistry& r) {
    r.add<Camera_Conn>();
    r.add<Multiplayer_Cam_Target>();
}
