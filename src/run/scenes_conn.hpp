// Restarts the current scene after a run ends and maps Escape to "back to the fight scene" or
// "quit" from it.
#pragma once

#include <cstdint>

#include "platform/core/runtime.hpp"

namespace ragbrawl {

class Scenes_Conn : public Component {
public:
    static constexpr const char* kTypeName = "Scenes_Conn";

    std::int32_t i = 0;  // build index of the holding scene; taken when first enabled

    template <class V>
    void describe(V& v) {
        v.field("i", i);
        v.step("Scene_0", &Scenes_Conn::Scene_0);
        v.step("Scene_Reload", &Scenes_Conn::Scene_Reload);
    }

    void on_start() override;
    void on_frame() override;

    // Schedules a reload of this scene one second of game time later; every call schedules its own.
    void Scene_0();

private:
    // Run only by the delayed call that Scene_0 schedules.
    void Scene_Reload();
};

}  // namespace ragbrawl
