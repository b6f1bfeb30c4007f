// The desktop's saves: a locked data folder with the SQLite store and device.json. Apart from
// game_session.cpp so that a build without SQLite or file locks (the browser's) links without it.
#include <filesystem>

#include "main/game_session.hpp"
#include "main/headless.hpp"
#include "platform/services/device_settings.hpp"

namespace ragbrawl {

SessionSaves data_dir_saves(const Options& o) {
    const std::filesystem::path data_dir = o.data_dir.empty() ? default_data_dir() : std::filesystem::path(o.data_dir);
    SessionSaves saves;
    saves.lock = DataDirLock::acquire(data_dir);
    saves.prefs = PrefStore::open(prefs_file_in(data_dir));
    saves.open_device_settings = [data_dir](DeviceSettings& settings) {
        return settings.open(data_dir / DeviceSettings::kFileName);
    };
    return saves;
}

std::unique_ptr<GameSession> GameSession::start(const Options& options, AudioBackend& audio, InterstitialService& ads,
                                                std::ostream& err) {
    return start(
        options, [&options] { return data_dir_saves(options); }, audio, ads, err);
}

int run_headless(const Options& options, const HeadlessHooks& hooks, std::ostream& out, std::ostream& err) {
    return run_headless(
        options, hooks, [&options] { return data_dir_saves(options); }, out, err);
}

}  // namespace ragbrawl
