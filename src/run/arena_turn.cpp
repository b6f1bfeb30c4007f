#include "run/arena_turn.hpp"

#include <algorithm>
#include <cmath>

#include "platform/app/app.hpp"
#include "run/admob.hpp"

namespace ragbrawl {

std::size_t Arena_Turn::turn_for(std::int64_t runs, std::size_t arena_count) {
    const auto n = static_cast<std::int64_t>(arena_count + 1);
    return static_cast<std::size_t>(((runs % n) + n) % n);
}

void Arena_Turn::on_create() {
    const double saved = app_of(*this).device_settings().get(AdMob::kRunsKey, 0);
    // A damaged or hand-edited count reads as no runs rather than an arena that is not there.
    const auto runs = std::isfinite(saved) && saved >= 0 && saved < 9e15 ? static_cast<std::int64_t>(saved) : 0;
    turn_ = turn_for(runs, arenas.size());
    for (std::size_t k = 0; k < arenas.size(); ++k)
        if (GameObject* a = arenas[k].get()) a->set_active(k + 1 == turn_);
    if (turn_ == 0) return;
    for (const ObjRef& r : own_Arena)
        if (GameObject* o = r.get()) o->set_active(false);
}

}  // namespace ragbrawl
