#include "ui/game_over_ui.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/app/app.hpp"
#include "platform/services/prefs.hpp"

namespace ragbrawl {

namespace {

// As the score line shows a saved figure: while its save is pending, no more than the store holds.
std::int32_t saved_figure(const PrefStore& prefs, std::string_view key, std::int32_t value) {
    return prefs.unsaved(key) ? std::min(value, prefs.stored_int(key)) : value;
}

}  // namespace

void Game_Over_UI::on_frame() {
    const Manager& m = *Manager_;
    const PrefStore& prefs = app_of(*this).prefs();
    if (!seen_) {
        seen_ = true;
        coins_at_start_ = saved_figure(prefs, "coins", m.coins);
        if (GameObject* p = panel.get()) p->set_active(false);
    }
    if (!shown_) {
        if (!Stats_->dead()) return;
        shown_ = true;
        write_card(m, prefs);
        panel->set_active(true);
        return;
    }
    // Saves that were pending when the card came up may land before the reload.
    if (card_behind_) write_card(m, prefs);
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
    if (GameObject* r = record.get()) r->set_active(beaten);
}

}  // namespace ragbrawl
