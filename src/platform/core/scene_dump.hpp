// The debug dump of a running scene: the object tree with every component's described fields.
#pragma once

#include <nlohmann/json_fwd.hpp>

namespace ragbrawl {

class Scene;

// The object tree: path, active flag, world position and every component's described fields.
// Ordered so that fields appear in described order; `dump(2)` of the same scene state is
// byte-identical. Converts implicitly to nlohmann::json (which sorts keys) where order does not
// matter. Paths, and the references in fields, are unique within the dump: later siblings of
// the same name get "#2", "#3", ... after it.
nlohmann::ordered_json dump_scene(const Scene& scene);

}  // namespace ragbrawl
