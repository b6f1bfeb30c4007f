// The first-run hints, one at a time and in order: fly, hit the bots, rest for stamina, coins
// buy upgrades. Each stays until the player has done what it says or its time is up, and is
// then kept as seen in the device settings; a run that ends mid-hint shows it again next time.
// The line about keys shows only to a player who has used them.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "combat/weapon.hpp"
#include "fighters/player_conn.hpp"
#include "platform/core/runtime.hpp"
#include "platform/services/ui.hpp"
#include "run/manager.hpp"

namespace ragbrawl {

class First_Run_Hint : public Component {
public:
    static constexpr const char* kTypeName = "First_Run_Hint";
    enum Hint : std::size_t { Steer, Hit, Rest, Coins, kHints };
    // Device-setting keys, in the order the hints come; the first predates the others.
    static constexpr std::array<const char*, kHints> kSeenKeys{"hint_steer_seen", "hint_hit_seen", "hint_rest_seen",
                                                               "hint_coins_seen"};

    Ref<Player_Conn> Player_Conn_;
    Ref<Manager> Manager_;
    ObjRef panel;         // shown while a hint is up
    Ref<Text> text;       // the hint
    Ref<Text> keys;       // the keyboard/controller line under it
    float gap = 2;        // seconds between one hint and the next
    float max_time = 12;  // seconds a hint stays when the player does not do it

    template <class V>
    void describe(V& v) {
        v.field("Player_Conn", Player_Conn_);
        v.field("Manager", Manager_);
        v.field("panel", panel);
        v.field("text", text);
        v.field("keys", keys);
        v.field("gap", gap);
        v.field("max_time", max_time);
    }

    void on_start() override;
    void on_frame() override;

    // The hint up now, or kHints while none is.
    std::size_t current() const { return shown_ ? hint_ : kHints; }

private:
    bool done(const Stats& player) const;
    void show(std::size_t hint);
    void finish();

    std::vector<Ref<Weapon>> weapons_;  // the player's, found once
    std::size_t hint_ = 0;
    bool shown_ = false;
    float clock_ = 0;            // game seconds since the hint showed, or since the last one went
    float low_stamina_ = 0;      // lowest stamina while the rest hint shows
    std::int32_t coins_at_ = 0;  // coin total when the coins hint showed
};

}  // namespace ragbrawl
