#include "main/crowd.hpp"

#include <algorithm>

#include "opponents/bots_spawn.hpp"

namespace ragbrawl {

int add_crowd(Scene& scene, int count) {
    const GameObject* tmpl = nullptr;
    scene.for_each<Bots_Spawn>([&](Bots_Spawn& b) {
        if (!tmpl) tmpl = b.bot_0_Pref.get();
    });
    if (!tmpl || count <= 0) return 0;
    // Three staggered rows over the middle of the arena, so they land apart and charge in.
    for (int i = 0; i < count; ++i) {
        const float x = -24.0f + 48.0f * static_cast<float>(i) / static_cast<float>(std::max(count, 1));
        const float y = 4.0f + static_cast<float>(i % 3) * 4.0f;
        scene.instantiate(*tmpl, {x, y, 0}).set_active(true);
    }
    return count;
}

}  // namespace ragbrawl
