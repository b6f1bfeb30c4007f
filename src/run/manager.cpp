/*
 * Keeps the score, best and coins in memory, saves changes to the store and redraws the text line.
 * on_start has to load the coins before they change, because each change works on the copy in
 * memory and then overwrites the stored figure. While a save is pending, line_behind_ makes
 * on_frame redraw the line once both keys have landed.
 */
#include "run/manager.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/app/app.hpp"
#include "platform/services/prefs.hpp"
#include "run/saved_keys.hpp"

namespace ragbrawl {

namespace {

// The score is not saved, but it must not wrap past the best it is compared with.
std::int32_t saturating_add(std::int32_t a, std::int32_t b) {
    // The sum is formed in 64 bits so that it cannot overflow before the clamp: 2147483647 + 1
    // stays 2147483647.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        std::int64_t{a} + b, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// A saved figure as it may be shown: while its save is pending, no more than the store holds.
std::int32_t shown(const PrefStore& prefs, std::string_view key, std::int32_t value) {
    // With 50 coins in memory, 40 stored and the save pending, this gives 40; with 30 in memory it
    // gives 30.
    return prefs.unsaved(key) ? std::min(value, prefs.stored_int(key)) : value;
}

}  // namespace

void Manager::on_create() { app_of(*this).set_target_frame_rate(60); }

void Manager::on_start() {
    score_Best = app_of(*this).prefs().get_int(saved_key::score_Best.key);
    coins = app_of(*this).prefs().get_int(saved_key::coins.key);
    write_score_line();
}

void Manager::Score_Plus(std::int32_t amount) {
    score = saturating_add(score, amount);
    write_score_line();
    // score_Best keeps the loaded value, so with a best of 10, reaching 11 and then 12 saves both
    // in turn.
    if (score > score_Best) app_of(*this).prefs().set_int(saved_key::score_Best.key, score);
}

void Manager::Coins_Plus(std::int32_t amount) {
    coins = saved_key::coins.nearest(std::int64_t{coins} + amount);
    // The save comes before the redraw, so the line already takes a pending save into account.
    app_of(*this).prefs().set_int(saved_key::coins.key, coins);
    write_score_line();
}

void Manager::Coins_Minus(std::int32_t amount) {
    // A price above the balance is not refused here: 5 coins less 8 is brought from -3 up to 0, so
    // a caller that needs a refusal must compare first.
    coins = saved_key::coins.nearest(std::int64_t{coins} - amount);
    app_of(*this).prefs().set_int(saved_key::coins.key, coins);
    write_score_line();
}

void Manager::on_frame() {
    const PrefStore& prefs = app_of(*this).prefs();
    if (line_behind_ && !prefs.unsaved(saved_key::coins.key) && !prefs.unsaved(saved_key::score_Best.key))
        write_score_line();
}

std::string Manager::score_line() const {
    const PrefStore& prefs = app_of(*this).prefs();
    return std::to_string(score) + "/" + std::to_string(shown(prefs, saved_key::score_Best.key, score_Best)) + "/" +
           std::to_string(shown(prefs, saved_key::coins.key, coins));
}

void Manager::write_score_line() {
    const PrefStore& prefs = app_of(*this).prefs();
    score_UI_Text->set_text(score_line());
    line_behind_ = prefs.unsaved(saved_key::coins.key) || prefs.unsaved(saved_key::score_Best.key);
}

}  // namespace ragbrawl
