// The run's ledger: score, best score of earlier runs and coin total, saved in the preference
// store and shown as one "score/best/coins" line. Sums saturate: the coins stay within 0 and
// the largest saved integer, the score within 32 bits.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/runtime.hpp"
#include "platform/services/ui.hpp"

namespace ragbrawl {

class Manager : public Component {
public:
    static constexpr const char* kTypeName = "Manager";

    std::int32_t score = 0;
    std::int32_t score_Best = 0;  // as read from the store when first enabled; not raised in a run
    std::int32_t coins = 0;
    Ref<Text> score_UI_Text;
    Ref<Text> coins_UI_Text;  // carried by scene data; nothing reads or writes it

    template <class V>
    void describe(V& v) {
        v.field("score", score);
        v.field("score_Best", score_Best);
        v.field("coins", coins);
        v.field("score_UI_Text", score_UI_Text);
        v.field("coins_UI_Text", coins_UI_Text);
    }

    void on_create() override;
    void on_start() override;
    // Catches the line up once saves that were pending have landed.
    void on_frame() override;

    void Score_Plus(std::int32_t amount);
    void Coins_Plus(std::int32_t amount);
    void Coins_Minus(std::int32_t amount);

    // "score/score_Best/coins" as plain integers. While a save of the best or the coins is
    // pending the line shows the saved figure when it is lower: it never promises progress a
    // crash could still take away.
    std::string score_line() const;

private:
    void write_score_line();
    bool line_behind_ = false;
};

}  // namespace ragbrawl
