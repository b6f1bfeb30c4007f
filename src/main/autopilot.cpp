#include "main/autopilot.hpp"

#include <cmath>
#include <limits>

#include "fighters/player_conn.hpp"
#include "fighters/stats.hpp"
#include "opponents/bot_0_conn.hpp"
#include "platform/app/app.hpp"
#include "platform/core/math.hpp"
#include "platform/core/runtime.hpp"
#include "platform/services/ads.hpp"
#include "ui/game_over_ui.hpp"

namespace ragbrawl {

namespace {
// Where a figure is: its lead body, else the object itself.
bool lead_position(const std::vector<ObjRef>& objs, Vec2& out) {
    if (objs.empty()) return false;
    const GameObject* o = objs[0].get();
    if (!o || !o->active()) return false;
    out = o->position().xy();
    return true;
}
}  // namespace

void Autopilot::drive(Scene& scene, std::uint64_t frame, InputState& state) {
    const auto me_at = static_cast<std::size_t>(player_);
    state.joystick[me_at] = {};
    state.fire1_held[me_at] = false;
    // Like a player, close an interstitial as soon as its close button is up.
    if (InterstitialService& ads = scene.service<App>().ads(); ads.showing()) {
        if (ads.can_close()) state.escape_down = true;
        return;
    }

    // Its fighter: the one steered by its player's joystick (player 0's also when it has none).
    Player_Conn* pilot = nullptr;
    scene.for_each<Player_Conn>([&](Player_Conn& p) {
        const Joystick* stick = p.Joystick_.get();
        const int steers = stick ? stick->player : 0;
        if (!pilot && p.object().active() && steers == player_) pilot = &p;
    });
    if (!pilot) return;
    Stats* stats = pilot->Stats_.get();
    Vec2 me;
    if (stats && stats->dead()) {
        // Like a player, drag straight into the next run once the game-over card is up.
        bool card = false;
        scene.for_each<Game_Over_UI>([&](const Game_Over_UI& g) { card = card || g.shown(); });
        if (card) {
            state.joystick[me_at] = {1, 0};
            state.fire1_held[me_at] = true;
        }
        return;
    }
    if (!stats || !lead_position(pilot->objs, me)) return;

    if (stats->stamina < kRestBelow) resting_ = true;
    if (resting_ && stats->stamina > kResumeAbove) resting_ = false;
    if (resting_) return;

    // The nearest living bot, by its head when it has one.
    Vec2 target{0, 4};
    float best = std::numeric_limits<float>::max();
    scene.for_each<Bot_0_Conn>([&](Bot_0_Conn& bot) {
        const Stats* s = bot.Stats_.get();
        if (!s || s->dead() || !bot.object().active()) return;
        Vec2 at;
        if (const GameObject* head = bot.head_Obj.get())
            at = head->position().xy();
        else if (!lead_position(bot.objs, at))
            return;
        if (at.y < -15) return;  // falling out: not worth chasing
        const float d = (at - me).length();
        if (d < best) {
            best = d;
            target = at;
        }
    });

    // No bot to fight: the nearest other living fighter, when told to.
    if (fight_fighters_ && best == std::numeric_limits<float>::max()) {
        scene.for_each<Player_Conn>([&](Player_Conn& other) {
            const Stats* s = other.Stats_.get();
            Vec2 at;
            if (&other == pilot || !s || s->dead() || !other.object().active() || !lead_position(other.objs, at))
                return;
            const float d = (at - me).length();
            if (d < best) {
                best = d;
                target = at;
            }
        });
    }

    // Swing across the target: a sideways weave that grows as we close in, so the weapons hit
    // with speed instead of pushing.
    const Vec2 to = target - me;
    const Vec2 dir = mathx::normalized(to);
    const Vec2 side{-dir.y, dir.x};
    const float t = static_cast<float>(frame) / 60.0f;
    const float weave = best < 6 ? 0.9f : 0.35f;
    Vec2 stick = dir + side * (weave * mathx::sin(t * 2 * mathx::kPi * 0.8f));
    // Stay clear of the arena's edges and of the floor.
    if (me.y < 1.5f) stick.y += 0.6f;
    if (me.x > 35) stick.x -= 0.8f;
    if (me.x < -35) stick.x += 0.8f;
    const float len = stick.length();
    if (len > 1) stick = stick / len;
    state.joystick[me_at] = stick;
    state.fire1_held[me_at] = true;
}

}  // namespace ragbrawl
