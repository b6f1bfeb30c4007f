// Scene data: JSON scenes and prefabs loaded into objects and components through the components'
// self-descriptions. (The dump of a running scene is core/scene_dump.hpp.)
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <stdexcept>
#include <string>

namespace ragbrawl {

class App;
class Scene;

// Bad scene data: the message names the file, the object path and the field.
class SceneError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Scene and prefab files parsed once and kept, for a caller that loads the same files over and
// over (the game-play fuzzer): each file is read when a load first needs it and never again, so
// a file changed afterwards is not seen. Only files that parsed are kept. A scene file's objects
// with their prefabs expanded are kept too, once expanding them succeeded: a load then only
// builds.
class SceneFileCache {
public:
    SceneFileCache();
    ~SceneFileCache();
    SceneFileCache(const SceneFileCache&) = delete;
    SceneFileCache& operator=(const SceneFileCache&) = delete;

    const nlohmann::json* find(const std::filesystem::path& file) const;
    const nlohmann::json& keep(const std::filesystem::path& file, nlohmann::json doc);

    struct Expansion;  // the loader's own
    Expansion* find_expansion(const std::string& key) const;
    Expansion& keep_expansion(const std::string& key, std::unique_ptr<Expansion> expansion);

private:
    std::map<std::filesystem::path, std::unique_ptr<nlohmann::json>> docs_;
    std::map<std::string, std::unique_ptr<Expansion>> expansions_;
};

struct SceneSource {
    std::filesystem::path file;        // for messages; may be empty for in-memory text
    std::filesystem::path prefab_dir;  // where "prefab" names are looked up
    std::string name;                  // scene name
    int build_index = -1;
    SceneFileCache* files = nullptr;  // parsed files kept across loads, when given
};

// Limits that keep hostile data from exhausting the stack.
inline constexpr int kMaxSceneObjectDepth = 64;  // nesting of "children"
inline constexpr int kMaxPrefabNesting = 16;     // prefabs inside prefabs
// Bodies a scene file may hold, about 70 figures (the shipped scenes hold up to 76). The cost of a
// step grows with the square of the bodies that overlap: 1000 on one point take about 1.3 s a
// step and 260 MB, 3000 take a minute and 2.2 GB, longer than anything can wait for one step.
// Crowds built in code (--bots, the benchmarks' piles) are not scene data and may be bigger.
inline constexpr std::size_t kMaxSceneBodies = 1000;

// Builds a scene from a JSON file or text. All creation hooks run before any first-enabled hook
// (the latter run at the first frame). Throws SceneError; on error nothing reaches the app.
std::unique_ptr<Scene> load_scene_file(App& app, const SceneSource& source);
std::unique_ptr<Scene> load_scene_text(App& app, const std::string& json_text, const SceneSource& source);

}  // namespace ragbrawl
