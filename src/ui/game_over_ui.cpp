#include "ui/game_over_ui.hpp"

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/app/app.hpp"
#include "platform/services/prefs.hpp"
#include "run/saved_keys.hpp"
#include "ui/stats_tablo.hpp"

namespace ragbrawl {

namespace {

// As the score line shows a saved figure: while its save is pending, no more than the store holds.
std::int32_t saved_figure(const PrefStore& prefs, std::string_view key, std::int32_t value) {
    return prefs.unsaved(key) ? std::min(value, prefs.stored_int(key)) : value;
}

}  // namespace

bool Game_Over_UI::validate(std::string& error) const {
    std::ostringstream out;
    // A beat as long as the reload's wait would let the reload win and the card never hold it.
    if (!(delay >= 0 && delay < kReloadAfter))
        out << "Game_Over_UI.delay must be at least 0 and below " << kReloadAfter
            << " (seconds from the death to the reload), got " << delay;
    else if (!(drag_start > 0 && drag_start <= 1))
        out << "Game_Over_UI.drag_start must be above 0 and at most 1, got " << drag_start;
    error = out.str();
    return error.empty();
}

void Game_Over_UI::on_frame() {
    const Manager& m = *Manager_;
    const PrefStore& prefs = app_of(*this).prefs();
    if (!seen_) {
        seen_ = true;
        coins_at_start_ = saved_figure(prefs, "coins", m.coins);
        if (GameObject* p = panel.get()) p->set_active(false);
        for (const ObjRef& b : buttons)
            if (GameObject* o = b.get()) o->set_active(false);
    }
    if (!dead_ && Stats_->dead()) {
        dead_ = true;
        died_at_ = scene().game_time();
    }
    if (dead_ && !shown_ && scene().game_time() - died_at_ >= static_cast<double>(delay)) show();
    if (!shown_ || leaving_) return;
    // Saves that were pending when the card came up may land while it waits.
    if (card_behind_) write_card(m, prefs);
    // A drag is a press that began on the card and pulled the stick, so a finger still down
    // from the fight does not skip the card.
    const Input& input = app_of(*this).input();
    if (input.button_down(VirtualButton::Fire1)) pressed_since_shown_ = true;
    if (!input.button_held(VirtualButton::Fire1)) pressed_since_shown_ = false;
    if (pressed_since_shown_ && input.joystick().length() >= drag_start) Retry_Tap();
}

void Game_Over_UI::show() {
    shown_ = true;
    write_card(*Manager_, app_of(*this).prefs());
    panel->set_active(true);
    for (const ObjRef& b : buttons)
        if (GameObject* o = b.get()) o->set_active(true);
    // Game time stands while the card is up, so the scheduled reload waits for the choice.
    app_of(*this).request_pause(PauseReason::Hold);
}

void Game_Over_UI::write_card(const Manager& m, const PrefStore& prefs) {
    card_behind_ = prefs.unsaved("coins") || prefs.unsaved("score_Best");
    // score_Best is the best of earlier runs; the run's own best is its score, once saved.
    const std::int32_t best = saved_figure(prefs, "score_Best", std::max(m.score, m.score_Best));
    const bool beaten = best > m.score_Best;
    score_Text->set_text("Score " + std::to_string(m.score));
    best_Text->set_text("Best " + std::to_string(best));
    // In 64 bits: a total that ran past the top of the range must not overflow the difference.
    const std::int64_t earned = std::int64_t{saved_figure(prefs, "coins", m.coins)} - coins_at_start_;
    coins_Text->set_text("Coins " + std::string(earned >= 0 ? "+" : "") + std::to_string(earned));
    if (Text* next = next_Text.get()) {
        // The cheaper of the upgrades the shop still sells; at the highest levels, none.
        const std::int32_t hp_level = prefs.get_int(saved_key::hp_level.key);
        const std::int32_t stamina_level = prefs.get_int(saved_key::stamina_level.key);
        const bool hp_sold = hp_level < saved_key::hp_level.max,
                   stamina_sold = stamina_level < saved_key::stamina_level.max;
        const std::int32_t hp = Stats_Tablo::hp_price(hp_level), stamina = Stats_Tablo::stamina_price(stamina_level);
        const bool hp_first = hp_sold && (!stamina_sold || hp <= stamina);
        const std::int32_t price = hp_first ? hp : stamina;
        if (!hp_sold && !stamina_sold)
            next->set_text("Every upgrade bought");
        else
            next->set_text("Next upgrade " + std::string(hp_first ? "+1 hp" : "+1 stamina") + ": " +
                           (price == 0 ? std::string("free") : std::to_string(price) + " coins"));
    }
    if (GameObject* r = record.get()) r->set_active(beaten);
}

bool Game_Over_UI::left() const { return !shown_ || leaving_; }

void Game_Over_UI::Retry_Tap() {
    if (left()) return;
    leaving_ = true;
    App& a = app_of(*this);
    a.load_scene_async(a.active_build_index());
}

void Game_Over_UI::Shop_Tap() {
    if (left()) return;
    leaving_ = true;
    app_of(*this).load_scene("1");
}

}  // namespace ragbrawl
