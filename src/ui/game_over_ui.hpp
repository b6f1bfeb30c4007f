// The card at the end of a run: score, best, the coins this run brought, what the next upgrade
// costs, and "NEW BEST" when the run beat the best of earlier runs. It shows what is saved, as the
// score line does: a figure whose save is pending shows no more than the store holds. It comes up
// once the killing blow has played out and holds the game, and with it the reload, until the
// player chooses: Retry (or a drag, as if steering again) starts the next run at once, Shop opens
// the shop.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fighters/stats.hpp"
#include "platform/core/runtime.hpp"
#include "platform/services/ui.hpp"
#include "run/manager.hpp"

namespace ragbrawl {

class PrefStore;

class Game_Over_UI : public Component {
public:
    static constexpr const char* kTypeName = "Game_Over_UI";
    // The scene reloads this long after the death unless the card holds it first.
    static constexpr float kReloadAfter = 1.0f;

    Ref<Manager> Manager_;
    Ref<Stats> Stats_;  // the player's
    ObjRef panel;       // shown at game over
    Ref<Text> score_Text;
    Ref<Text> best_Text;
    Ref<Text> coins_Text;
    Ref<Text> next_Text;          // the cheapest next upgrade and its price
    ObjRef record;                // the "NEW BEST" badge
    std::vector<ObjRef> buttons;  // Retry and Shop, shown with the card
    float delay = 0.8f;           // game seconds between the death and the card: the K.O. beat
    float drag_start = 0.5f;      // joystick deflection at which a fresh press counts as a drag

    template <class V>
    void describe(V& v) {
        v.field("Manager", Manager_);
        v.field("Stats", Stats_);
        v.field("panel", panel);
        v.field("score_Text", score_Text);
        v.field("best_Text", best_Text);
        v.field("coins_Text", coins_Text);
        v.field("next_Text", next_Text);
        v.field("record", record);
        v.field("buttons", buttons);
        v.field("delay", delay);
        v.field("drag_start", drag_start);
        v.step("Retry_Tap", &Game_Over_UI::Retry_Tap);
        v.step("Shop_Tap", &Game_Over_UI::Shop_Tap);
    }

    bool validate(std::string& error) const override;
    void on_frame() override;
    bool shown() const { return shown_; }

    // The card's buttons; they act only while the card is up.
    void Retry_Tap();
    void Shop_Tap();

private:
    void show();
    // Writes the saved figures, as the score line shows them.
    void write_card(const Manager& m, const PrefStore& prefs);
    bool left() const;

    bool seen_ = false;
    bool dead_ = false;
    bool card_behind_ = false;
    bool shown_ = false;
    bool leaving_ = false;
    bool pressed_since_shown_ = false;
    double died_at_ = 0;
    std::int32_t coins_at_start_ = 0;
};

}  // namespace ragbrawl
