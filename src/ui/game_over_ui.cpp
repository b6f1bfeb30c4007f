#include "ui/game_over_ui.hpp"

#include <algorithm>
#include <string>

namespace ragbrawl {

void Game_Over_UI::on_frame() {
    const Manager& m = *Manager_;
    if (!seen_) {
        seen_ = true;
        coins_at_start_ = m.coins;
        if (GameObject* p = panel.get()) p->set_active(false);
    }
    if (shown_ || !Stats_->dead()) return;
    shown_ = true;
    // score_Best is the best of earlier runs; the run's own best is its score.
    const bool beaten = m.score > m.score_Best;
    score_Text->set_text("Score " + std::to_string(m.score));
    best_Text->set_text("Best " + std::to_string(std::max(m.score, m.score_Best)));
    const std::int32_t earned = m.coins - coins_at_start_;
    coins_Text->set_text("Coins " + std::string(earned >= 0 ? "+" : "") + std::to_string(earned));
    if (GameObject* r = record.get()) r->set_active(beaten);
    panel->set_active(true);
}

}  // namespace ragbrawl
