// On a severable body part: the neighbouring part that shows the wound, and the blood-spurt
// effect kept inactive until the part comes off.
#pragma once

#include "platform/core/runtime.hpp"

namespace ragbrawl {

class Conn_Obj : public Component {
public:
    static constexpr const char* kTypeName = "Conn_Obj";

    ObjRef conn_Obj;
    ObjRef ps_Obj;

    template <class V>
    void describe(V& v) {
        v.field("conn_Obj", conn_Obj);
        v.field("ps_Obj", ps_Obj);
    }
};

}  // namespace ragbrawl
