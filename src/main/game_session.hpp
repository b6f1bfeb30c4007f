// Everything a run of the game owns for its whole life: the component registry, the preference
// store, the application and the scene list. Shared by the window and headless runs.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <vector>

#include "main/cli.hpp"
#include "platform/app/app.hpp"
#include "platform/services/data_dir.hpp"
#include "platform/services/prefs.hpp"

namespace ragbrawl {

class AudioBackend;
class InterstitialService;

struct GameSession {
    ComponentRegistry registry;
    std::unique_ptr<DataDirLock> data_lock;  // first in, last out: held while the store is open
    std::unique_ptr<PrefStore> prefs;
    std::unique_ptr<App> app;
    std::vector<SceneEntry> scenes;
    std::filesystem::path asset_dir;

    // Locks the data folder, opens the store, reads settings and the scene list and loads the
    // first scene. Throws DataDirError, DataDirInUse, SetupError, PrefError or SceneError with a
    // message for the player.
    static std::unique_ptr<GameSession> start(const Options& options, AudioBackend& audio, InterstitialService& ads,
                                              std::ostream& err);
    // The last save before exiting, allowed to wait longer than a frame. Returns false, having
    // told `err` what was not saved, when progress is left unsaved.
    bool save_before_exit(std::ostream& err);
};

}  // namespace ragbrawl
