// The fight's arenas in turn, one per run: the scene's own arena (`own_Arena`, its ground and
// backdrop objects) and then each of `arenas`, chosen by how many runs the device has ended (its
// settings' "runs", which AdMob counts), so the turn is kept across runs and restarts. Runs when
// created, before any object's first-enabled hook, so everything starts on the arena it gets.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/runtime.hpp"

namespace ragbrawl {

class Arena_Turn : public Component {
public:
    static constexpr const char* kTypeName = "Arena_Turn";

    std::vector<ObjRef> own_Arena;  // switched off when another arena has the turn
    std::vector<ObjRef> arenas;     // built inactive; the one in turn is switched on

    template <class V>
    void describe(V& v) {
        v.field("own_Arena", own_Arena);
        v.field("arenas", arenas);
    }

    void on_create() override;

    // Which arena a device that has ended `runs` runs gets: 0 the scene's own, k arenas[k - 1].
    static std::size_t turn_for(std::int64_t runs, std::size_t arena_count);
    std::size_t turn() const { return turn_; }

private:
    std::size_t turn_ = 0;
};

}  // namespace ragbrawl
