// Where the game finds its data folder (scenes, prefabs, default settings) and its deployment
// settings. Nothing here is compiled in as an absolute path: an installed game looks beside its
// own binary, so a moved prefix keeps working and the source tree need not exist.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ragbrawl {

// The running program's own file, from /proc/self/exe; empty where the system cannot say.
std::optional<std::filesystem::path> executable_path();

// Empty when `dir` holds scenes/scenes.json and a prefabs/ folder, else what is missing.
std::string data_dir_problem(const std::filesystem::path& dir);

// The folders tried, in order, for a binary at `exe`: the installed layout
// (<bin>/../share/ragbrawl), then the build tree's link beside the binary (<bin>/assets).
std::vector<std::filesystem::path> data_dir_candidates(const std::filesystem::path& exe);

// `given` (from --assets) when it is a data folder, else the first candidate that is one.
// Throws SetupError naming the folder and what it lacks, or every folder that was tried.
std::filesystem::path find_data_dir(const std::string& given,
                                    const std::optional<std::filesystem::path>& exe = executable_path());

// $XDG_CONFIG_HOME when absolute, else $HOME/.config; empty when neither is usable.
std::optional<std::filesystem::path> default_config_dir();

// `given` (from --settings) when set; else <config>/ragbrawl/settings.json when it exists (a
// player's or packager's own values); else the data folder's settings.json.
std::filesystem::path find_settings_file(const std::string& given, const std::filesystem::path& data_dir,
                                         const std::optional<std::filesystem::path>& config_dir = default_config_dir());

}  // namespace ragbrawl
