#include "main/game_session.hpp"

#include <iostream>

#include "main/game_setup.hpp"
#include "main/register_all.hpp"

namespace ragbrawl {

std::unique_ptr<GameSession> GameSession::start(const Options& o, AudioBackend& audio, InterstitialService& ads,
                                                std::ostream& err) {
    auto s = std::make_unique<GameSession>();
    register_all_components(s->registry);
    s->asset_dir = resolve_asset_dir(o.asset_dir);
    const std::filesystem::path data_dir = o.data_dir.empty() ? default_data_dir() : std::filesystem::path(o.data_dir);
    s->prefs = PrefStore::open(prefs_file_in(data_dir));
    if (!s->prefs->notice().empty()) err << s->prefs->notice() << "\n";
    const AppSettings settings =
        load_settings(o.settings_file.empty() ? s->asset_dir / "settings.json" : std::filesystem::path(o.settings_file));
    s->scenes = load_scene_list(s->asset_dir);
    s->app = std::make_unique<App>(s->registry, *s->prefs, audio, ads, settings, o.seed);
    s->app->set_scene_list(s->scenes);
    s->app->set_prefab_dir(s->asset_dir / "prefabs");
    s->app->set_log_sink([&err](std::string_view line) { err << "[log] " << line << "\n"; });
    s->app->load_scene_now(pick_scene(s->scenes, o.scene));
    return s;
}

}  // namespace ragbrawl
