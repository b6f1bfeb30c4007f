/*
 * Settles each round from the two fighters' Stats and carries the result over the reload. The
 * first frame that finds a death raises the winner's count, or neither in a draw, and writes the
 * totals to the scene memo, where on_start reads them back. new_match clears the memo alone, so
 * the counts in memory stand until the next load.
 */
#include "ui/duel_rounds_ui.hpp"

#include <algorithm>
#include <cctype>

#include "platform/app/app.hpp"

namespace ragbrawl {

namespace {
constexpr const char* kWins0 = "duel_wins_0";
constexpr const char* kWins1 = "duel_wins_1";
constexpr const char* kRounds = "duel_rounds_done";

std::string upper(std::string s) {
    // The cast to unsigned char is needed because toupper is undefined for negative char values.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}
}  // namespace

void Duel_Rounds_UI::on_start() {
    auto& memo = app_of(*this).scene_memo();
    wins_0_ = memo[kWins0];
    wins_1_ = memo[kWins1];
    // The memo holds rounds finished, draws included: 2 done makes this round 3, and an absent
    // entry counts as 0.
    round_ = memo[kRounds] + 1;
    banner_Text->set_text("ROUND " + std::to_string(round_));
    banner_age_ = 0;
    show_score();
}

void Duel_Rounds_UI::on_frame() {
    if (!app_of(*this).paused()) banner_age_ += app_of(*this).real_frame_delta();
    if (!decided_) {
        const bool dead_0 = Stats_0->dead(), dead_1 = Stats_1->dead();
        if (dead_0 || dead_1) {
            // Latches the verdict, so the winner dying later in the same round changes nothing.
            decided_ = true;
            auto& memo = app_of(*this).scene_memo();
            if (dead_0 && dead_1) {
                banner_Text->set_text("DRAW IN ROUND " + std::to_string(round_));
            } else {
                const bool first_won = dead_1;
                (first_won ? wins_0_ : wins_1_) += 1;
                banner_Text->set_text(upper(first_won ? name_0 : name_1) + " WINS ROUND " + std::to_string(round_));
            }
            memo[kWins0] = wins_0_;
            memo[kWins1] = wins_1_;
            memo[kRounds] = round_;
            show_score();
        }
    }
    // The round's start banner fades; the verdict stays until the next round loads.
    const float fade = decided_ ? 1.0f : std::clamp((kBannerSeconds - banner_age_) / 0.4f, 0.0f, 1.0f);
    // With 1.6 seconds in all, the banner is opaque up to 1.2; at 1.4 the fade is 0.5 and alpha
    // about 127.
    banner_Text->color.a = static_cast<std::uint8_t>(255.0f * fade);
}

void Duel_Rounds_UI::new_match() {
    auto& memo = app_of(*this).scene_memo();
    for (const char* key : {kWins0, kWins1, kRounds}) memo.erase(key);
}

void Duel_Rounds_UI::show_score() {
    score_Text->set_text(name_0 + " " + std::to_string(wins_0_) + " : " + std::to_string(wins_1_) + " " + name_1);
}

}  // namespace ragbrawl
