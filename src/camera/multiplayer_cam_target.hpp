// Keeps its object at the midpoint of two tracked objects, at depth 0, so one camera can
// follow both.
#pragma once

#include "platform/core/math.hpp"
#include "platform/core/runtime.hpp"

namespace ragbrawl {

class Multiplayer_Cam_Target : public Component {
public:
    static constexpr const char* kTypeName = "Multiplayer_Cam_Target";

    ObjRef this_Tran;
    ObjRef tran_0;
    ObjRef tran_1;
    Vec2 v_This;
    Vec2 v_0;
    Vec2 v_1;

    template <class V>
    void describe(V& v) {
        v.field("this_Tran", this_Tran);
        v.field("tran_0", tran_0);
        v.field("tran_1", tran_1);
        v.field("v_This", v_This);
        v.field("v_0", v_0);
        v.field("v_1", v_1);
    }

    void on_frame() override;
};

}  // namespace ragbrawl
