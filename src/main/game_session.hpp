// Everything a run of the game owns for its whole life: the component registry, the preference
// store, the application and the scene list. Shared by the window and headless runs.
#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "main/cli.hpp"
#include "platform/app/app.hpp"
#include "platform/services/data_dir.hpp"
#include "platform/services/prefs.hpp"

namespace ragbrawl {

class AudioBackend;
class InterstitialService;

class DeviceSettings;

// Where a run keeps what it saves: the preference store, the device settings, and the lock that
// keeps other copies of the game off them (a browser has none: its page keeps one copy running).
struct SessionSaves {
    std::unique_ptr<DataDirLock> lock;
    std::unique_ptr<PrefStore> prefs;
    // Opens the device settings; returns a notice for the player, or empty.
    std::function<std::string(DeviceSettings&)> open_device_settings;
};

// The desktop's: the data folder (--data-dir, else the default one) locked, its SQLite store and
// its device.json. Throws DataDirError, DataDirInUse or PrefError with a message for the player.
SessionSaves data_dir_saves(const Options& options);

struct GameSession {
    ComponentRegistry registry;
    std::unique_ptr<DataDirLock> data_lock;  // first in, last out: held while the store is open
    std::unique_ptr<PrefStore> prefs;
    std::unique_ptr<App> app;
    std::vector<SceneEntry> scenes;
    std::filesystem::path asset_dir;

    // Finds the data folder, opens the saves with `open_saves`, reads settings and the scene list
    // and loads the first scene. Throws SetupError or SceneError with a message for the player,
    // and what `open_saves` throws.
    static std::unique_ptr<GameSession> start(const Options& options, const std::function<SessionSaves()>& open_saves,
                                              AudioBackend& audio, InterstitialService& ads, std::ostream& err);
    // The same over data_dir_saves(options); also throws what that throws.
    static std::unique_ptr<GameSession> start(const Options& options, AudioBackend& audio, InterstitialService& ads,
                                              std::ostream& err);
    // The last save before exiting, allowed to wait longer than a frame. Returns false, having
    // told `err` what was not saved, when progress is left unsaved.
    bool save_before_exit(std::ostream& err);
};

}  // namespace ragbrawl
