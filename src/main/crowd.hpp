// Extra bots for crowd runs (--bots): the way to see and measure a fight with many figures.
#pragma once

namespace ragbrawl {

class Scene;

// Copies the scene's ordinary bot template `count` times, spread over the arena and switched on
// at once. Returns how many were added: 0 when the scene has no bot spawner with a template.
int add_crowd(Scene& scene, int count);

}  // namespace ragbrawl
