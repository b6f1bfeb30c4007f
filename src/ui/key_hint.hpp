// A line that names keys ("Back (Esc) to the fight"), shown only to players who use a keyboard and
// never after a finger touched the screen (App::key_hints). It sits on the line's parent, since an
// object switched off runs no frames.
#pragma once

#include "platform/core/runtime.hpp"

namespace ragbrawl {

class Key_Hint : public Component {
public:
    static constexpr const char* kTypeName = "Key_Hint";

    ObjRef line;  // the object with the text naming keys

    template <class V>
    void describe(V& v) {
        v.field("line", line);
    }

    void on_frame() override;
};

}  // namespace ragbrawl
