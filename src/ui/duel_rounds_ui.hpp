// The duel's rounds: who won each one, and the running score over the reloads that start the
// next round (kept in the app's scene memo, so it resets when the players leave the duel).
#pragma once

#include <cstdint>
#include <string>

#include "fighters/stats.hpp"
#include "platform/core/runtime.hpp"
#include "platform/services/ui.hpp"

namespace ragbrawl {

class Duel_Rounds_UI : public Component {
public:
    static constexpr const char* kTypeName = "Duel_Rounds_UI";
    static constexpr float kBannerSeconds = 1.6f;

    Ref<Stats> Stats_0;
    Ref<Stats> Stats_1;
    std::string name_0 = "Blue";
    std::string name_1 = "Red";
    Ref<Text> score_Text;   // "Blue 2 : 1 Red"
    Ref<Text> banner_Text;  // "ROUND 3" at the start, "RED WINS ROUND 3" at its end

    template <class V>
    void describe(V& v) {
        v.field("Stats_0", Stats_0);
        v.field("Stats_1", Stats_1);
        v.field("name_0", name_0);
        v.field("name_1", name_1);
        v.field("score_Text", score_Text);
        v.field("banner_Text", banner_Text);
    }

    void on_start() override;
    void on_frame() override;

    std::int32_t wins(int player) const { return player == 0 ? wins_0_ : wins_1_; }
    std::int32_t round() const { return round_; }
    const std::string& name(int player) const { return player == 0 ? name_0 : name_1; }
    // Forgets the score kept across reloads, so the next load of the duel starts a new match.
    void new_match();

private:
    void show_score();

    std::int32_t wins_0_ = 0, wins_1_ = 0, round_ = 1;
    bool decided_ = false;
    float banner_age_ = 0;  // real seconds the round banner has been up
};

}  // namespace ragbrawl
