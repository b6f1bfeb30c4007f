// The card between a lost run and the reload: score, best, the coins this run brought, and
// "NEW BEST" when the run beat the best of earlier runs. It shows what is saved, as the score line
// does: a figure whose save is pending shows no more than the store holds.
#pragma once

#include <cstdint>

#include "fighters/stats.hpp"
#include "platform/core/runtime.hpp"
#include "platform/services/ui.hpp"
#include "run/manager.hpp"

namespace ragbrawl {

class PrefStore;

class Game_Over_UI : public Component {
public:
    static constexpr const char* kTypeName = "Game_Over_UI";

    Ref<Manager> Manager_;
    Ref<Stats> Stats_;  // the player's
    ObjRef panel;       // shown at game over
    Ref<Text> score_Text;
    Ref<Text> best_Text;
    Ref<Text> coins_Text;
    ObjRef record;  // the "NEW BEST" badge

    template <class V>
    void describe(V& v) {
        v.field("Manager", Manager_);
        v.field("Stats", Stats_);
        v.field("panel", panel);
        v.field("score_Text", score_Text);
        v.field("best_Text", best_Text);
        v.field("coins_Text", coins_Text);
        v.field("record", record);
    }

    void on_frame() override;
    bool shown() const { return shown_; }

private:
    // Writes the saved figures, as the score line shows them.
    void write_card(const Manager& m, const PrefStore& prefs);

    bool seen_ = false;
    bool card_behind_ = false;
    bool shown_ = false;
    std::int32_t coins_at_start_ = 0;
};

}  // namespace ragbrawl
