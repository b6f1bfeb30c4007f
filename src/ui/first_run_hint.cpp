#include "ui/first_run_hint.hpp"

#include <algorithm>
#include <string_view>

#include "opponents/bot_0_conn.hpp"
#include "platform/app/app.hpp"

namespace ragbrawl {

namespace {

struct HintText {
    std::string_view touch;
    std::string_view keys;  // empty: the hint names no keys
};

constexpr std::array<HintText, First_Run_Hint::kHints> kTexts{{
    {"Drag anywhere to fly", "or WASD / arrow keys, or a controller's left stick"},
    {"Hit the bots with your weapons", "fly fast: the faster the strike, the harder"},
    {"Rest on the ground for stamina", "let go of the keys and land"},
    {"Coins buy upgrades in the Shop", ""},
}};

// Stamina a rest must win back before the rest hint counts as done.
constexpr float kRestGain = 20;

// A living bot in play (copies of the spawner's inactive templates do not count).
bool bot_in_play(const Scene& scene) {
    for (const SlotId id : scene.components_of<Bot_0_Conn>()) {
        const auto* bot = component_cast<Bot_0_Conn>(scene.component_at(id));
        if (!bot || !bot->object().active()) continue;
        if (const Stats* s = bot->Stats_.get(); s && !s->dead()) return true;
    }
    return false;
}

}  // namespace

void First_Run_Hint::on_start() {
    const DeviceSettings& settings = app_of(*this).device_settings();
    while (hint_ < kHints && settings.get(kSeenKeys[hint_], 0) >= 1) ++hint_;
    if (hint_ == kHints) {
        scene().destroy(object());
        return;
    }
    if (const Player_Conn* pilot = Player_Conn_.get(); pilot && pilot->Stats_.get()) {
        std::vector<Weapon*> found;
        pilot->Stats_->object().get_in_children(found, true);
        for (Weapon* w : found) weapons_.emplace_back(w);
    }
    if (GameObject* p = panel.get()) p->set_active(false);
    // The first hint shows at once: the player meets it before anything else.
    if (hint_ == Steer) show(Steer);
}

void First_Run_Hint::on_frame() {
    const Stats* player = Player_Conn_->Stats_.get();
    if (!player || player->dead()) {  // not over the game-over card; the hint comes back next run
        scene().destroy(object());
        return;
    }
    clock_ += dt();
    if (!shown_) {
        // Hitting is taught with a bot to hit: a calm start keeps it until the first one comes.
        if (clock_ >= gap && (hint_ != Hit || bot_in_play(scene()))) show(hint_);
        return;
    }
    if (Text* k = keys.get()) {
        const bool on = app_of(*this).key_hints() && !kTexts[hint_].keys.empty();
        if (k->object().active() != on) k->object().set_active(on);
    }
    if (hint_ == Rest) low_stamina_ = std::min(low_stamina_, player->stamina);
    if (done(*player) || clock_ >= max_time) finish();
}

bool First_Run_Hint::done(const Stats& player) const {
    switch (hint_) {
        case Steer:
            return Player_Conn_->joystick_v_Summ > 0;  // a steering step leaves a deflection behind
        case Hit:
            // A weapon recoils for a while after each soft hit it lands.
            return std::any_of(weapons_.begin(), weapons_.end(), [](const Ref<Weapon>& w) {
                const Weapon* weapon = w.get();
                return weapon && weapon->recoil_b;
            });
        case Rest:
            return player.stamina >= std::min(player.stamina_Full, low_stamina_ + kRestGain) &&
                   player.stamina > low_stamina_;
        case Coins: {
            const Manager* m = Manager_.get();
            return m && m->coins > coins_at_;
        }
        default:
            return true;
    }
}

void First_Run_Hint::show(std::size_t hint) {
    hint_ = hint;
    shown_ = true;
    clock_ = 0;
    low_stamina_ = Player_Conn_->Stats_->stamina;
    if (const Manager* m = Manager_.get()) coins_at_ = m->coins;
    if (Text* t = text.get()) t->set_text(std::string(kTexts[hint].touch));
    if (Text* k = keys.get()) {
        k->set_text(std::string(kTexts[hint].keys));
        k->object().set_active(app_of(*this).key_hints() && !kTexts[hint].keys.empty());
    }
    if (GameObject* p = panel.get()) p->set_active(true);
}

void First_Run_Hint::finish() {
    DeviceSettings& settings = app_of(*this).device_settings();
    if (!settings.set(kSeenKeys[hint_], 1)) log(settings.last_error());
    shown_ = false;
    clock_ = 0;
    if (GameObject* p = panel.get()) p->set_active(false);
    if (++hint_ == kHints) scene().destroy(object());
}

}  // namespace ragbrawl
