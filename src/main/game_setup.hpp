// What a run of the game needs before its first frame: deployment settings, the scene list and
// the asset folder.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "main/setup_error.hpp"
#include "platform/app/app.hpp"

namespace ragbrawl {

// The folder given, else the one beside the binary (see main/locations.hpp).
std::filesystem::path resolve_asset_dir(const std::string& given);
// {"ad_unit_id": "...", "own_store_url": "...", "other_store_url": "..."}; throws SetupError
// naming the file and key.
AppSettings load_settings(const std::filesystem::path& file);
// scenes/scenes.json: [{"build_index": 0, "name": "0", "file": "fight.json"}, ...]
std::vector<SceneEntry> load_scene_list(const std::filesystem::path& asset_dir);
// A scene name from the list, or a path to a scene file (then it gets build index -1 unless it
// is one of the listed files).
SceneEntry pick_scene(const std::vector<SceneEntry>& list, const std::string& name_or_file);

}  // namespace ragbrawl
