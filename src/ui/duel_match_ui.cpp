#include "ui/duel_match_ui.hpp"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "platform/app/app.hpp"
#include "platform/services/input.hpp"

namespace ragbrawl {

bool Duel_Match_UI::validate(std::string& error) const {
    std::ostringstream out;
    if (rounds_to_win < 1) out << "Duel_Match_UI.rounds_to_win must be at least 1, got " << rounds_to_win;
    // A beat as long as the reload's wait would start the next round before the screen holds it.
    else if (!(delay >= 0 && delay < kReloadAfter))
        out << "Duel_Match_UI.delay must be at least 0 and below " << kReloadAfter
            << " (seconds from the round's end to the reload), got " << delay;
    error = out.str();
    return error.empty();
}

void Duel_Match_UI::on_start() { set_shown(false); }

int Duel_Match_UI::winner() const {
    const Duel_Rounds_UI& r = *Rounds;
    if (r.wins(0) >= rounds_to_win) return 0;
    if (r.wins(1) >= rounds_to_win) return 1;
    return -1;
}

void Duel_Match_UI::on_frame() {
    // Online, each phone's Rematch is its own player's yes, carried in the inputs: the new match
    // starts on the frame both sides have said it, alike on both.
    if (shown_) {
        const InputState& in = scene().service<Input>().state();
        if (in.agree[0] && in.agree[1]) Rematch_Tap();
        return;
    }
    const int won = winner();
    if (!over_ && won >= 0) {
        over_ = true;
        over_at_ = scene().game_time();
    }
    if (!over_ || shown_ || scene().game_time() - over_at_ < static_cast<double>(delay)) return;
    const Duel_Rounds_UI& r = *Rounds;
    std::string name = r.name(won);
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    winner_Text->set_text(name + " WINS THE MATCH");
    score_Text->set_text(std::to_string(r.wins(0)) + " : " + std::to_string(r.wins(1)));
    set_shown(true);
    // Game time stands while the screen is up, so the next round's reload waits for the choice.
    app_of(*this).request_pause(PauseReason::Hold);
}

void Duel_Match_UI::set_shown(bool on) {
    shown_ = on;
    if (GameObject* p = panel.get()) p->set_active(on);
    for (const ObjRef& b : buttons)
        if (GameObject* o = b.get()) o->set_active(on);
}

void Duel_Match_UI::Rematch_Tap() {
    if (!shown_ || leaving_) return;
    leaving_ = true;
    Rounds->new_match();
    App& a = app_of(*this);
    a.load_scene_async(a.active_build_index());
}

void Duel_Match_UI::Back_Tap() {
    if (!shown_ || leaving_) return;
    leaving_ = true;
    app_of(*this).load_scene_async(0);
}

}  // namespace ragbrawl
