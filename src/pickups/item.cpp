#include "pickups/item.hpp"

#include <string>

#include "fighters/grab.hpp"

namespace ragbrawl {

namespace {

constexpr float kHoldSeconds = 10;
constexpr float kCheckEvery = 1;
constexpr float kReleaseSeconds = 1;
constexpr float kFallOutHeight = -40;
// Grab points nearer than this to a loose item are kept in the physics world. Box2D moves a body
// at most 2 m a step, so a hand and an item close in by 4 m a step at most; with the grab
// points' two steps of grace, the item's own extent (under 2 m from its root) and the points'
// radius, 12 m leaves room: a point out of the world this step could not have touched the item.
constexpr float kReach = 12;

// The figure root above a grab point: the grab point's parent is a hand, whose parent is the root.
GameObject& figure_root(const Collider2D& grab_point) {
    GameObject* hand = grab_point.object().parent();
    GameObject* root = hand ? hand->parent() : nullptr;
    if (!root)
        throw MissingReference("figure root (parent of the hand) above grab point '" + grab_point.object().path() +
                               "'");
    return *root;
}

Collider2D& first_collider(GameObject& obj) { return obj.require<Collider2D>("object"); }

}  // namespace

HingeJoint2D& Item::joint(int n) const {
    if (n < 0 || static_cast<std::size_t>(n) >= hjs.size())
        throw MissingReference("Item.hjs has no entry " + std::to_string(n));
    return *hjs[static_cast<std::size_t>(n)];
}

RigidBody2D& Item::body(int n) const {
    if (n < 0 || static_cast<std::size_t>(n) >= rbs.size())
        throw MissingReference("Item.rbs has no entry " + std::to_string(n));
    return *rbs[static_cast<std::size_t>(n)];
}

void Item::on_start() { body(0).set_center_of_mass(v2_COM); }

void Item::on_frame() {
    if (object().position().y < kFallOutHeight) scene().destroy(object());
}

void Item::on_fixed_step() {
    if (b_lock) return;
    const Vec2 at = object().position().xy();
    scene().for_each<Grab>([&](Grab& g) {
        const Vec2 d = g.object().position().xy() - at;
        if (d.x * d.x + d.y * d.y < kReach * kReach) g.wanted();
    });
}

void Item::on_trigger_begin(Collider2D& other) {
    if (!other.object().compare_tag("grab") || b_lock) return;
    if (!(figure_root(other).require<Stats>("figure root").hp > 0)) return;
    Trigger(other, 0);
}

void Item::Trigger(Collider2D& c, int n) {
    if (!c.object().compare_tag("grab") || b_lock) return;
    b_lock = true;
    GameObject* hand = c.object().parent();
    if (!hand) throw MissingReference("hand (parent) of grab point '" + c.object().path() + "'");
    HingeJoint2D& hj = joint(n);
    hj.set_connected_body(&hand->require<RigidBody2D>("hand"));
    hj.set_enabled(true);
    GameObject& root = figure_root(c);
    Ignore_Coll_ = root.get<Ignore_Coll>();
    Item_Add();
    Stats_ = root.get<Stats>();
    const int index = c.object().require<Grab>("grab point").i;
    const std::vector<ObjRef>& grabs = Ignore_Coll_->grab_Objs;
    if (index < 0 || static_cast<std::size_t>(index) >= grabs.size())
        throw MissingReference("Ignore_Coll.grab_Objs entry " + std::to_string(index) + " of '" + root.path() + "'");
    grab_Obj = grabs[static_cast<std::size_t>(index)];
    grab_Obj->set_active(false);
    invoke(&Item::Release_Check, kHoldSeconds);
}

void Item::Item_Add() { walk_parts(true); }

void Item::Item_Remove_1() { walk_parts(false); }

void Item::walk_parts(bool ignore) {
    PhysicsWorld& physics = physics_of(scene());
    for (;;) {
        if (item_numb < 0 || static_cast<std::size_t>(item_numb) >= item_objs.size())
            throw MissingReference("Item.item_objs has no entry " + std::to_string(item_numb));
        Collider2D& part = first_collider(*item_objs[static_cast<std::size_t>(item_numb)]);
        for (const Ref<Collider2D>& entry : Ignore_Coll_->ignore_Objs)
            physics.ignore_collision(part, first_collider(entry->object()), ignore);
        if (item_numb < static_cast<std::int32_t>(item_objs.size()) - 1)
            ++item_numb;
        else
            return;
    }
}

void Item::Release_Check() {
    const float vx = body(x).velocity().x;
    if (vx > remove_Velo || vx < -remove_Velo) {
        item_numb = 0;
        joint(x).set_enabled(false);
        Item_Remove_1();
        invoke(&Item::Release_End, kReleaseSeconds);
    } else if (Stats_->hp > 0) {
        invoke(&Item::Release_Check, kCheckEvery);
    } else {
        // Dropped by a dead holder: free at once, but still passing through its bodies.
        item_numb = 0;
        joint(x).set_enabled(false);
        x = 0;
        b_lock = false;
    }
}

void Item::Release_End() {
    b_lock = false;
    item_numb = 0;
    x = 0;
    grab_Obj->set_active(true);
}

}  // namespace ragbrawl
