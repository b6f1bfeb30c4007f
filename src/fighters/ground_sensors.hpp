// Ground sensors on body parts: while the part rests on the object named "ground", each fixed
// step calls its figure's balance push. Bots push through their Stats (Grounding); the player's
// feet and torso push through the pilot. P_Head has the same shape and does nothing.
#pragma once

#include "fighters/player_conn.hpp"
#include "fighters/stats.hpp"
#include "platform/core/runtime.hpp"
#include "platform/services/physics.hpp"

namespace ragbrawl {

// Whether a contact is with the arena floor: the object named exactly "ground".
bool touches_ground(const Contact2D& contact);

class Grounding : public Component {
public:
    static constexpr const char* kTypeName = "Grounding";

    Ref<Stats> Stats_;
    float x = 0;  // push multiplier

    template <class V>
    void describe(V& v) {
        v.field("Stats", Stats_);
        v.field("x", x);
    }

    void on_contact_persist(const Contact2D& contact) override;
};

// The player's sensors: the pilot's push with multiplier 1.
class Player_Ground_Sensor : public Component {
public:
    Ref<Player_Conn> Player_Conn_;

    template <class V>
    void describe(V& v) {
        v.field("Player_Conn", Player_Conn_);
    }

    void on_contact_persist(const Contact2D& contact) override;
};

class P_Foot_L_0 : public Player_Ground_Sensor {
public:
    static constexpr const char* kTypeName = "P_Foot_L_0";
};

class P_Foot_R_0 : public Player_Ground_Sensor {
public:
    static constexpr const char* kTypeName = "P_Foot_R_0";
};

class Torso_3 : public Player_Ground_Sensor {
public:
    static constexpr const char* kTypeName = "Torso_3";
};

// Sits on the player's head; carries its pilot reference and reacts to nothing.
class P_Head : public Component {
public:
    static constexpr const char* kTypeName = "P_Head";

    Ref<Player_Conn> Player_Conn_;

    template <class V>
    void describe(V& v) {
        v.field("Player_Conn", Player_Conn_);
    }
};

}  // namespace ragbrawl
