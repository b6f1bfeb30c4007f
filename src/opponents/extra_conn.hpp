// Random thrusts toward a target while the mover's figure lives; the aim follows the target
// every frame with a random offset that changes every 0-2 s.
#pragma once

#include <vector>

#include "fighters/stats.hpp"
#include "platform/core/math.hpp"
#include "platform/core/runtime.hpp"

namespace ragbrawl {

class Extra_Conn : public Component {
public:
    static constexpr const char* kTypeName = "Extra_Conn";

    std::vector<ObjRef> objs;  // entry 0 is pushed and is the origin of the aim
    ObjRef target;
    float force = 0;
    Vec3 vT;
    Vec3 vC;
    Vec3 vR;
    Ref<Stats> Stats_;

    template <class V>
    void describe(V& v) {
        v.field("objs", objs);
        v.field("target", target);
        v.field("force", force);
        v.field("vT", vT);
        v.field("vC", vC);
        v.field("vR", vR);
        v.field("Stats", Stats_);
        v.step("Thrust", &Extra_Conn::Thrust);
        v.step("Aim_Refresh", &Extra_Conn::Aim_Refresh);
    }

    void on_start() override;
    void on_frame() override;

private:
    void Thrust();
    void Aim_Refresh();
    GameObject& lead() const;
};

}  // namespace ragbrawl
