// The first-run hint "drag anywhere to fly" (and the keys, where the device has them), shown
// until the player first steers; after that it never comes back on this device.
#pragma once

#include "fighters/player_conn.hpp"
#include "platform/core/runtime.hpp"

namespace ragbrawl {

class First_Run_Hint : public Component {
public:
    static constexpr const char* kTypeName = "First_Run_Hint";
    static constexpr const char* kSeenKey = "hint_steer_seen";

    Ref<Player_Conn> Player_Conn_;
    ObjRef keys;  // the keyboard/controller line, hidden on touch-only devices

    template <class V>
    void describe(V& v) {
        v.field("Player_Conn", Player_Conn_);
        v.field("keys", keys);
    }

    void on_start() override;
    void on_frame() override;
};

}  // namespace ragbrawl
