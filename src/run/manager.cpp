#include "run/manager.hpp"

#include <algorithm>
#include <cstdint>

#include "platform/app/app.hpp"
#include "platform/services/prefs.hpp"

namespace ragbrawl {

namespace {

// Plain 32-bit two's-complement addition: the ledger does not clamp, and wrapping through
// unsigned keeps an overflowing sum defined.
std::int32_t wrapping_add(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

std::int32_t wrapping_sub(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

// A saved figure as it may be shown: while its save is pending, no more than the store holds.
std::int32_t shown(const PrefStore& prefs, std::string_view key, std::int32_t value) {
    return prefs.unsaved(key) ? std::min(value, prefs.stored_int(key)) : value;
}

}  // namespace

void Manager::on_create() { app_of(*this).set_target_frame_rate(60); }

void Manager::on_start() {
    score_Best = app_of(*this).prefs().get_int("score_Best");
    coins = app_of(*this).prefs().get_int("coins");
    write_score_line();
}

void Manager::Score_Plus(std::int32_t amount) {
    score = wrapping_add(score, amount);
    write_score_line();
    if (score > score_Best) app_of(*this).prefs().set_int("score_Best", score);
}

void Manager::Coins_Plus(std::int32_t amount) {
    coins = wrapping_add(coins, amount);
    app_of(*this).prefs().set_int("coins", coins);
    write_score_line();
}

void Manager::Coins_Minus(std::int32_t amount) {
    coins = wrapping_sub(coins, amount);
    app_of(*this).prefs().set_int("coins", coins);
    write_score_line();
}

void Manager::on_frame() {
    if (line_behind_ && !app_of(*this).prefs().unsaved("coins") && !app_of(*this).prefs().unsaved("score_Best")) write_score_line();
}

std::string Manager::score_line() const {
    const PrefStore& prefs = app_of(*this).prefs();
    return std::to_string(score) + "/" + std::to_string(shown(prefs, "score_Best", score_Best)) + "/" +
           std::to_string(shown(prefs, "coins", coins));
}

void Manager::write_score_line() {
    const PrefStore& prefs = app_of(*this).prefs();
    score_UI_Text->set_text(score_line());
    line_behind_ = prefs.unsaved("coins") || prefs.unsaved("score_Best");
}

}  // namespace ragbrawl
