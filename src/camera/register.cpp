/*
 * Adds the follow camera, the midpoint target, the hit shake and the K.O. beat to the caller's
 * registry.
 */
#include "camera/register.hpp"

#include "camera/camera_conn.hpp"
#include "camera/hit_shake.hpp"
#include "camera/ko_beat.hpp"
#include "camera/multiplayer_cam_target.hpp"

namespace ragbrawl {

void register_camera(ComponentRegistry& r) {
    r.add<Camera_Conn>();
    r.add<Multiplayer_Cam_Target>();
    r.add<Hit_Shake>();
    r.add<KO_Beat>();
}

}  // namespace ragbrawl
