// Drops a random loose weapon high over one side of the arena, 5 s after start and every 15 s.
#pragma once

#include <cstdint>

#include "platform/core/runtime.hpp"

namespace ragbrawl {

// Items_Drop picks a side and a weapon, one of the three public _Spawn methods chooses the
// template, and spawn makes the copy. The side travels in spawn_X, so a _Spawn method called on
// its own drops at the last side position.
class Items_Spawn : public Component {
public:
    static constexpr const char* kTypeName = "Items_Spawn";

    ObjRef boton_0_Pref;
    ObjRef nunchucks_0_Pref;
    ObjRef knout_0_Pref;
    // Holds the side roll first and the weapon roll after it, within one Items_Drop.
    std::int32_t roll = 0;
    float spawn_X = 0;

    template <class V>
    void describe(V& v) {
        v.field("boton_0_Pref", boton_0_Pref);
        v.field("nunchucks_0_Pref", nunchucks_0_Pref);
        v.field("knout_0_Pref", knout_0_Pref);
        v.field("roll", roll);
        v.field("spawn_X", spawn_X);
        v.step("Items_Drop", &Items_Spawn::Items_Drop);
        v.step("Boton_0_Spawn", &Items_Spawn::Boton_0_Spawn);
        v.step("Nunchucks_0_Spawn", &Items_Spawn::Nunchucks_0_Spawn);
        v.step("Knout_0_Spawn", &Items_Spawn::Knout_0_Spawn);
    }

    void on_start() override;

    void Items_Drop();
    void Boton_0_Spawn();
    void Nunchucks_0_Spawn();
    void Knout_0_Spawn();

private:
    void spawn(const ObjRef& tmpl);
};

}  // namespace ragbrawl
