/*
 * Keeps a figure's vitals. The starting values become the capacities, each frame bounds stamina
 * and watches for death, and death starts the colliders' delayed switch-off, deactivates the grab
 * points and plays a sound. The free functions find a figure's lead body and its Stats for other
 * components.
 */
#include "fighters/stats.hpp"

#include <string>

#include "platform/core/random.hpp"

namespace ragbrawl {

RigidBody2D& lead_body_of(const std::vector<ObjRef>& objs, const char* owner) {
    if (objs.empty()) throw MissingReference(std::string(owner) + ".objs[0] (the list is empty)");
    GameObject& lead = *objs[0];
    if (RigidBody2D* rb = lead.get<RigidBody2D>()) return *rb;
    // The note is built only when the body is missing: this runs every step.
    return lead.require<RigidBody2D>({}, "(" + std::string(owner) + ".objs[0])");
}

Stats& figure_stats(const GameObject& part) {
    GameObject* root = part.parent();
    if (!root) throw MissingReference("parent of '" + part.path() + "' (the figure root with Stats)");
    return root->require<Stats>();
}

void Stats::on_start() {
    hpFull = hp;
    stamina_Full = stamina;
}

void Stats::on_frame() {
    // Lower bound first, as in the classic clamp: never undefined even if the capacity is negative.
    if (stamina < -stamina_Full)
        stamina = -stamina_Full;
    else if (stamina > stamina_Full)
        stamina = stamina_Full;

    // `close_b` makes the death steps run once, though `dead()` may stay true for many frames.
    if (dead() && !close_b) {
        close_b = true;
        Death();
    }

    if (headObj->position().y < kFallOutY && !close_b) hp = 0;
}

void Stats::Death() {
    Ignore_Coll_->Coll_Off_Timer();
    Ignore_Coll_->Grabs_False();
    PlayRandomAudio(dead_Audio);
}

void Stats::Stay_Balance(float multiplier) {
    if (!(hp > 0)) return;
    // Replaces the whole velocity, so sideways motion stops; with `balance_f` 4 and multiplier 0.5
    // the body is set rising at 2.
    lead_body_of(objs, "Stats").set_velocity({0, balance_f * multiplier});
    stamina += kBalanceRefillPerSecond * dt();
}

void Stats::PlayRandomAudio(const AudioClipList& clips) {
    if (clips.empty()) return;
    const int pick = random().index(static_cast<int>(clips.size()));
    audio_Source->play_one_shot(clips[static_cast<std::size_t>(pick)]);
}

}  // namespace ragbrawl
