/*
 * Adds the menu and HUD component classes to the registry it is handed, one add per class. The
 * classes declare a kTypeName, and scene files pick components by such a name in their "type"
 * entry, as the tests do with "Game_Over_UI". Vital_UI is absent because it declares no kTypeName
 * and serves as the base of a readout that is registered itself.
 */
#include "ui/register.hpp"

#include "platform/core/runtime.hpp"
#include "ui/back_ui.hpp"
#include "ui/duel_match_ui.hpp"
#include "ui/duel_rounds_ui.hpp"
#include "ui/fall_out_warning.hpp"
#include "ui/first_run_hint.hpp"
#include "ui/fullscreen_ui.hpp"
#include "ui/game_over_ui.hpp"
#include "ui/hit_edge_flash.hpp"
#include "ui/hp_ui.hpp"
#include "ui/hud_gauge.hpp"
#include "ui/key_hint.hpp"
#include "ui/ko_banner.hpp"
#include "ui/link_ui.hpp"
#include "ui/multiplayer_ui.hpp"
#include "ui/online_ui.hpp"
#include "ui/pause_button.hpp"
#include "ui/pause_ui.hpp"
#include "ui/rate_ui.hpp"
#include "ui/sb_ui.hpp"
#include "ui/share_replay_ui.hpp"
#include "ui/shop_offer_ui.hpp"
#include "ui/shop_ui.hpp"
#include "ui/sound_ui.hpp"
#include "ui/stamina_ui.hpp"
#include "ui/stats_tablo.hpp"
#include "ui/vibration_ui.hpp"

namespace ragbrawl {

// A new component needs its header above and a line here. Volume_Step has no header of its own
// name in the list; it arrives through one of the others.
void register_ui(ComponentRegistry& r) {
    r.add<Back_UI>();
    r.add<HP_UI>();
    r.add<Stamina_UI>();
    r.add<Stats_Tablo>();
    r.add<Sound_UI>();
    r.add<Rate_UI>();
    r.add<SB_UI>();
    r.add<Link_UI>();
    r.add<Share_Replay_UI>();
    r.add<Online_UI>();
    r.add<Shop_UI>();
    r.add<Multiplayer_UI>();
    r.add<HUD_Gauge>();
    r.add<KO_Banner>();
    r.add<Game_Over_UI>();
    r.add<Duel_Match_UI>();
    r.add<First_Run_Hint>();
    r.add<Hit_Edge_Flash>();
    r.add<Fall_Out_Warning>();
    r.add<Key_Hint>();
    r.add<Pause_UI>();
    r.add<Volume_Step>();
    r.add<Shop_Offer_UI>();
    r.add<Duel_Rounds_UI>();
    r.add<Pause_Button>();
    r.add<Fullscreen_UI>();
    r.add<Vibration_UI>();
}

}  // namespace ragbrawl
