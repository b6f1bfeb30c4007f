// Follow camera: eases toward its target and zooms out as the two tracked bodies move faster
// diagonally. Runs in the fixed step so it keeps pace with the bodies and with slow motion.
#pragma once

#include <vector>

#include "platform/core/math.hpp"
#include "platform/core/runtime.hpp"
#include "platform/services/physics.hpp"
#include "platform/services/rendering.hpp"

namespace ragbrawl {

class Camera_Conn : public Component {
public:
    static constexpr const char* kTypeName = "Camera_Conn";

    Ref<Camera> cam;
    ObjRef camTran;
    ObjRef targetTran;
    std::vector<Ref<RigidBody2D>> rigi;  // the first two are tracked
    Vec2 velo;
    float speed = 0;
    float targeting_speed = 0;
    float speed_X = 0;

    template <class V>
    void describe(V& v) {
        v.field("cam", cam);
        v.field("camTran", camTran);
        v.field("targetTran", targetTran);
        v.field("rigi", rigi);
        v.field("velo", velo);
        v.field("speed", speed);
        v.field("targeting_speed", targeting_speed);
        v.field("speed_X", speed_X);
    }

    void on_fixed_step() override;
};

}  // namespace ragbrawl
