// A loose weapon that a living figure's hand can catch: hinged to the hand, kept out of contact
// with the holder's own bodies, held at least 10 s, then thrown off by a fast sideways swing
// or dropped when the holder is dead.
#pragma once

#include <cstdint>
#include <vector>

#include "fighters/ignore_coll.hpp"
#include "fighters/stats.hpp"
#include "platform/core/math.hpp"
#include "platform/core/runtime.hpp"
#include "platform/services/physics.hpp"

namespace ragbrawl {

class Item : public Component {
public:
    static constexpr const char* kTypeName = "Item";

    std::vector<ObjRef> item_objs;  // parts whose first colliders must not hit the holder
    ObjRef grab_Obj;                // the holder's grab point, off while held
    Ref<Ignore_Coll> Ignore_Coll_;
    Ref<Stats> Stats_;
    std::int32_t item_numb = 0;
    std::int32_t x = 0;  // grip in use: 0 main, 1 second
    bool b_lock = false;
    Vec2 v2_COM;
    float remove_Velo = 0;
    std::vector<Ref<HingeJoint2D>> hjs;  // joint k fastens grip k to a hand
    std::vector<Ref<RigidBody2D>> rbs;   // body k carries grip k; entry 0 is the main body

    template <class V>
    void describe(V& v) {
        v.field("item_objs", item_objs);
        v.field("grab_Obj", grab_Obj);
        v.field("Ignore_Coll", Ignore_Coll_);
        v.field("Stats", Stats_);
        v.field("item_numb", item_numb);
        v.field("x", x);
        v.field("b_lock", b_lock);
        v.field("v2_COM", v2_COM);
        v.field("remove_Velo", remove_Velo);
        v.field("hjs", hjs);
        v.field("rbs", rbs);
        v.step("Item_Add", &Item::Item_Add);
        v.step("Item_Remove_1", &Item::Item_Remove_1);
        v.step("Release_Check", &Item::Release_Check);
        v.step("Release_End", &Item::Release_End);
    }

    void on_start() override;
    void on_frame() override;
    // While loose: keeps the grab points that could reach it in the physics world.
    void on_fixed_step() override;
    void on_trigger_begin(Collider2D& other) override;

    // Catches the item with grab point `c` on grip `n` (0 main, 1 second).
    void Trigger(Collider2D& c, int n);
    void Item_Add();
    void Item_Remove_1();

private:
    void Release_Check();
    void Release_End();
    // Walks item_objs from item_numb on, switching the parts' contacts with the holder.
    void walk_parts(bool ignore);
    HingeJoint2D& joint(int n) const;
    RigidBody2D& body(int n) const;
};

}  // namespace ragbrawl
