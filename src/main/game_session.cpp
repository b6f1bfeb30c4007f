/*
 * Brings a run up in a fixed order and makes its last save. start() fills the component registry,
 * opens the saves through the callback, reads the settings and the scene list, then builds the App
 * on them and loads the first scene. Failures leave start() as exceptions, and the half-built
 * session is freed with them.
 */
#include "main/game_session.hpp"

#include <iostream>

#include "main/crowd.hpp"
#include "main/game_setup.hpp"
#include "main/locations.hpp"
#include "main/register_all.hpp"
#include "run/saved_keys.hpp"

namespace ragbrawl {

std::unique_ptr<GameSession> GameSession::start(const Options& o, const std::function<SessionSaves()>& open_saves,
                                                AudioBackend& audio, InterstitialService& ads, std::ostream& err) {
    auto s = std::make_unique<GameSession>();
    register_all_components(s->registry);
    s->asset_dir = resolve_asset_dir(o.asset_dir);
    SessionSaves saves = open_saves();
    s->data_lock = std::move(saves.lock);
    s->prefs = std::move(saves.prefs);
    s->prefs->keep_in_ranges(kSavedKeys);
    if (!s->prefs->notice().empty()) err << s->prefs->notice() << "\n";
    const AppSettings settings = load_settings(find_settings_file(o.settings_file, s->asset_dir));
    s->scenes = load_scene_list(s->asset_dir);
    s->app = std::make_unique<App>(s->registry, *s->prefs, audio, ads, settings, o.seed);
    s->app->set_scene_list(s->scenes);
    s->app->set_prefab_dir(s->asset_dir / "prefabs");
    // `err` is captured by reference, so the stream must outlive the app.
    s->app->set_log_sink([&err](std::string_view line) { err << "[log] " << line << "\n"; });
    // A source of saves may leave this function empty; the device settings then stay as the App
    // made them.
    if (saves.open_device_settings) {
        const std::string device_notice = saves.open_device_settings(s->app->device_settings());
        if (!device_notice.empty()) err << device_notice << "\n";
    }
    // Read after the device settings are opened, so that a volume kept there counts.
    s->app->set_master_volume(static_cast<float>(s->app->device_settings().get("volume", 1.0)));
    Scene& first = s->app->load_scene_now(pick_scene(s->scenes, o.scene));
    // A scene without a bot template only earns a message; the run goes on.
    if (o.bots > 0 && add_crowd(first, o.bots) == 0)
        err << "ragbrawl: --bots: scene \"" << first.name() << "\" has no bot template; no bots added\n";
    return s;
}

bool GameSession::save_before_exit(std::ostream& err) {
    if (app) app->end_log_interval();  // the counts of lines still repeating
    // A session without a store has nothing to save and counts as saved.
    if (!prefs || prefs->flush(PrefStore::kCloseWait)) return true;
    err << "ragbrawl: progress not saved: " << prefs->save_error() << "\n";
    return false;
}

}  // namespace ragbrawl
