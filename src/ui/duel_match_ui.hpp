// The end of a duel match: once a fighter has won enough rounds and the deciding blow has played
// out, the winner screen comes up and holds the game, and with it the next round's reload, until
// the players choose a rematch (a new match from nothing) or to go back to the fight. Online, the
// rematch waits for both players' yes (InputState::agree).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/runtime.hpp"
#include "platform/services/ui.hpp"
#include "ui/duel_rounds_ui.hpp"

namespace ragbrawl {

class Duel_Match_UI : public Component {
public:
    static constexpr const char* kTypeName = "Duel_Match_UI";
    // A round's end reloads the duel this long after the deciding death.
    static constexpr float kReloadAfter = 1.0f;

    Ref<Duel_Rounds_UI> Rounds;
    std::int32_t rounds_to_win = 3;
    float delay = 0.8f;           // game seconds between the deciding round's end and the winner screen
    ObjRef panel;                 // the winner screen
    Ref<Text> winner_Text;        // "BLUE WINS THE MATCH"
    Ref<Text> score_Text;         // "3 : 1"
    std::vector<ObjRef> buttons;  // Rematch and Back, shown with the screen

    template <class V>
    void describe(V& v) {
        v.field("Rounds", Rounds);
        v.field("rounds_to_win", rounds_to_win);
        v.field("delay", delay);
        v.field("panel", panel);
        v.field("winner_Text", winner_Text);
        v.field("score_Text", score_Text);
        v.field("buttons", buttons);
        v.step("Rematch_Tap", &Duel_Match_UI::Rematch_Tap);
        v.step("Back_Tap", &Duel_Match_UI::Back_Tap);
    }

    bool validate(std::string& error) const override;
    void on_start() override;
    void on_frame() override;
    bool shown() const { return shown_; }
    // The fighter (0 or 1) who has won the match, or -1 while it goes on.
    int winner() const;

    // The winner screen's buttons; they act only while it is up.
    void Rematch_Tap();
    void Back_Tap();

private:
    void set_shown(bool on);

    bool over_ = false;
    bool shown_ = false;
    bool leaving_ = false;
    double over_at_ = 0;
};

}  // namespace ragbrawl
