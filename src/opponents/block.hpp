// Removes its object once the watched transform has fallen out of the arena.
#pragma once

#include "platform/core/runtime.hpp"

namespace ragbrawl {

class Block : public Component {
public:
    static constexpr const char* kTypeName = "Block";

    ObjRef tran;

    template <class V>
    void describe(V& v) {
        v.field("tran", tran);
    }

    void on_frame() override;
};

}  // namespace ragbrawl
