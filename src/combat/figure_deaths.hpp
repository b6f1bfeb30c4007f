// Which figures have died since the last look: the feedback that answers a death (a sting, the
// K.O. beat) reads it from the figures' vitals, so the fight itself never has to call out.
#pragma once

#include <algorithm>
#include <vector>

#include "fighters/stats.hpp"
#include "platform/core/runtime.hpp"

namespace ragbrawl {

class FigureDeaths {
public:
    FigureDeaths() { dead_.reserve(64); }

    // Calls `on_death(stats)` once for every figure of `scene` that is dead now and was not at the
    // last call; figures gone from the scene are forgotten.
    template <class F>
    void update(Scene& scene, F on_death) {
        std::erase_if(dead_, [](const Ref<Stats>& s) { return s.get() == nullptr; });
        for (SlotId id : scene.components_of<Stats>()) {
            auto* s = static_cast<Stats*>(scene.component_at(id));
            if (!s || !s->alive() || !s->dead()) continue;
            const auto same = [s](const Ref<Stats>& d) { return d.get() == s; };
            if (std::any_of(dead_.begin(), dead_.end(), same)) continue;
            dead_.emplace_back(s);
            on_death(*s);
        }
    }

private:
    std::vector<Ref<Stats>> dead_;
};

}  // namespace ragbrawl
