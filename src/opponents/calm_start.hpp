// A calm start for a device's first runs: the bot the fight scene places is held back, so the
// player meets the controls before a fight. The spawner's delayed first bot still comes.
#pragma once

#include <cstdint>

#include "platform/core/runtime.hpp"

namespace ragbrawl {

class Calm_Start : public Component {
public:
    static constexpr const char* kTypeName = "Calm_Start";

    ObjRef bot;                  // the scene's own bot
    std::int32_t calm_Runs = 0;  // runs the device must have ended before that bot fights

    template <class V>
    void describe(V& v) {
        v.field("bot", bot);
        v.field("calm_Runs", calm_Runs);
    }

    // At creation, so the bot never starts: no first-enabled step, no charge, no successor.
    void on_create() override;

    // Whether a device that has ended `runs_ended` runs starts calm.
    bool calm(double runs_ended) const { return !(runs_ended >= calm_Runs); }
};

}  // namespace ragbrawl
