/*
 * Builds, drives and tears down a scene: a tree of objects whose components run hooks and delayed
 * steps. Objects and components sit in slots and refer to each other by SlotId; freeing a slot
 * raises its generation, so old handles resolve to null and the code here skips them. While a
 * scene loads, creation hooks are held back until finish_loading. After that the passes for
 * starts, fixed steps, frames and due calls walk id lists kept in creation order or by due time.
 * destroy and remove_component only mark and queue; flush_destroyed runs the destroy hooks, frees
 * the slots and prunes the lists.
 */
#include "platform/core/runtime.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/host.hpp"

namespace ragbrawl {

// ---------------------------------------------------------------------------------------------
// Handles

ObjRef::ObjRef(const GameObject* obj) {
    // A null object leaves the handle in its default, empty state.
    if (obj) {
        scene_ = &obj->scene();
        id_ = obj->id();
    }
}

// ---------------------------------------------------------------------------------------------
// Registry

int ComponentType::find_step(std::string_view step) const {
    // The first match wins. Callers keep the index, not the name: it is what a DelayedCall stores
    // and run_step looks up.
    for (std::size_t i = 0; i < steps.size(); ++i)
        if (steps[i].name == step) return static_cast<int>(i);
    return -1;
}

void ComponentRegistry::insert(std::unique_ptr<ComponentType> type) {
    // Checked before a table is touched, so a duplicate name leaves all three as they were.
    if (by_name_.count(type->name)) throw std::logic_error("component class registered twice: " + type->name);
    // The maps hold plain pointers to what types_ owns. Each type is its own heap object, so they
    // stay valid when types_ grows; they must be taken before the move below.
    by_name_[type->name] = type.get();
    by_cpp_[type->cpp_type] = type.get();
    types_.push_back(std::move(type));
}

// Works in both directions, so registration order does not matter. With B derived from A: if A is
// in first, A's is_a accepts B's instance and B is marked; if B is in first, A's is_a accepts a
// fresh B and B is marked again. Must run before insert, or the class would match itself and count
// as derived.
void ComponentRegistry::note_derivations(ComponentType& type, const Component& instance) {
    for (const auto& other : types_) {
        if (other->is_a(instance)) type.derived = true;
        // is_a needs an object to test, so a throwaway instance of the other class is made.
        if (type.is_a(*other->create())) other->derived = true;
    }
}

const ComponentType* ComponentRegistry::find(std::string_view name) const {
    auto it = by_name_.find(std::string(name));
    return it == by_name_.end() ? nullptr : it->second;
}

const ComponentType* ComponentRegistry::find(std::type_index t) const {
    auto it = by_cpp_.find(t);
    return it == by_cpp_.end() ? nullptr : it->second;
}

// The name serves only the error text; the lookup goes by C++ type.
const ComponentType& ComponentRegistry::require(std::type_index t, const char* name) const {
    if (const ComponentType* c = find(t)) return *c;
    throw std::logic_error(std::string("component class not registered: ") + name);
}

// Sorted, so the result does not depend on registration order.
std::vector<std::string> ComponentRegistry::names() const {
    std::vector<std::string> out;
    for (const auto& t : types_) out.push_back(t->name);
    std::sort(out.begin(), out.end());
    return out;
}

// ---------------------------------------------------------------------------------------------
// Component

GameObject& Component::object() const { return *scene_->object_at(object_); }
float Component::dt() const { return scene_->host().delta_time(); }
Rng& Component::random() const { return scene_->host().random(); }
void Component::log(std::string_view line) const { scene_->host().log(line); }

// The name is resolved now, not when the call comes due, so a misspelt step is logged at the call
// and nothing is scheduled.
void Component::invoke(std::string_view step, float delay) {
    const int idx = type_->find_step(step);
    if (idx < 0) {
        scene_->host().log("runtime: " + type_->name + " has no step named \"" + std::string(step) + "\"");
        return;
    }
    scene_->schedule(*this, idx, delay);
}

// Receives the result of find_step by member, where -1 means the class describes no such step.
void Component::schedule_step(int step, float delay) {
    if (step < 0) {
        scene_->host().log("runtime: " + type_->name + " does not describe that member as a step");
        return;
    }
    scene_->schedule(*this, step, delay);
}

// ---------------------------------------------------------------------------------------------
// GameObject

GameObject* GameObject::parent() const { return scene_->object_at(parent_); }

// Returns its own list, so the caller may change the tree while walking it. Inactive children are
// included.
std::vector<GameObject*> GameObject::children() const {
    std::vector<GameObject*> out;
    out.reserve(children_.size());
    for (SlotId c : children_)
        if (GameObject* o = scene_->object_at(c)) out.push_back(o);
    return out;
}

// Inactive children count too; among children of equal name the first in the list wins.
GameObject* GameObject::child(std::string_view n) const {
    for (SlotId c : children_)
        if (GameObject* o = scene_->object_at(c); o && o->name_ == n) return o;
    return nullptr;
}

GameObject* GameObject::root() {
    GameObject* o = this;
    while (GameObject* p = o->parent()) o = p;
    return o;
}

// The walk starts at the object itself, so an object counts as its own descendant.
bool GameObject::is_descendant_of(const GameObject& other) const {
    for (const GameObject* o = this; o; o = o->parent())
        if (o == &other) return true;
    return false;
}

// Built from the leaf upwards by prepending: "c", then "b/c", then "a/b/c".
std::string GameObject::path() const {
    std::string p = name_;
    for (const GameObject* o = parent(); o; o = o->parent()) p = o->name_ + "/" + p;
    return p;
}

// Under an inactive parent only the object's own flag changes: the collection below then finds no
// difference and no hook runs.
void GameObject::set_active(bool on) {
    if (active_self_ == on) return;
    active_self_ = on;
    const GameObject* p = parent();
    // The scene's list of changed objects, as a stack: a hook below may set another object
    // active, which adds its own above this call's part and takes it off again.
    std::vector<GameObject*>& changed = scene_->activation_changes_;
    // If an outer call holds entries 0 to 2, a nested one starts at first = 3, appends from there
    // and shrinks the list back to 3, so the outer loop finds its entries unchanged.
    const std::size_t first = changed.size();
    // A destructor does this because on_active_changed runs outside guarded: an exception from it
    // leaves the function, and this call's entries must still come off.
    struct TakeOff {
        std::vector<GameObject*>& list;
        std::size_t first;
        ~TakeOff() { list.resize(first); }
    } take_off{changed, first};
    // A root has no parent to hold it back, so its parent counts as active.
    collect_activation(p ? p->active_in_tree_ : true, changed);
    const std::size_t end = changed.size();
    // Flags first for the whole subtree, then hooks, parents before children.
    for (std::size_t k = first; k < end; ++k) {
        // The pointer survives the hooks: destroy only queues, and objects have their own heap
        // storage. The list is indexed afresh each round because a nested call may reallocate it.
        GameObject* o = changed[k];
        // The size is read again each round, as a creation hook may add components to this object.
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = scene_->component_at(o->components_[i]);
            if (!c) continue;
            // A component already created hears of the change; one not yet created gets its
            // creation hook instead, and only when switched on outside loading.
            if (c->created_)
                c->on_active_changed(o->active_in_tree_);
            else if (o->active_in_tree_ && !scene_->loading())
                scene_->create_component(*c);
        }
    }
}

// Stops where the effective state stays the same, since nothing below can change either. Example:
// the parent goes on but this object's own flag is off, so now is false as before and its subtree
// is left alone.
void GameObject::collect_activation(bool parent_active, std::vector<GameObject*>& changed) {
    const bool now = parent_active && active_self_;
    if (now == active_in_tree_) return;
    active_in_tree_ = now;
    // Added before the children are visited, which gives the parents-first order set_active relies
    // on.
    changed.push_back(this);
    for (SlotId ch : children_)
        if (GameObject* o = scene_->object_at(ch)) o->collect_activation(now, changed);
}

namespace {
// Position, rotation and per-axis scale are combined separately rather than as a matrix, so a pose
// carries no shear.
struct Pose {
    Vec2 pos;
    float rot = 0;
    Vec2 scale{1, 1};
    float z = 0;
};

using mathx::rotate;

// Recomputed up to the root at each call, with nothing cached, so the cost grows with depth and a
// changed ancestor needs no invalidation.
Pose world_pose(const GameObject& o) {
    const GameObject* p = o.parent();
    const Vec3 lp = o.local_position();
    const Vec3 ls = o.local_scale();
    if (!p) return {lp.xy(), o.local_rotation(), {ls.x, ls.y}, lp.z};
    const Pose pp = world_pose(*p);
    Pose w;
    // Scale, then rotate, then translate. With the parent at (10, 0), scale 2 and a quarter turn,
    // a local (1, 0) becomes (2, 0), then (0, 2), and ends at (10, 2).
    w.pos = pp.pos + rotate({lp.x * pp.scale.x, lp.y * pp.scale.y}, pp.rot);
    w.rot = pp.rot + o.local_rotation();
    w.scale = {pp.scale.x * ls.x, pp.scale.y * ls.y};
    // Depth simply adds up; the parent's scale and rotation do not touch it.
    w.z = pp.z + lp.z;
    return w;
}
}  // namespace

Vec3 GameObject::position() const {
    const Pose w = world_pose(*this);
    return {w.pos, w.z};
}

float GameObject::rotation() const { return world_pose(*this).rot; }

// Pose carries only the x and y scale, so z is multiplied up the ancestors separately.
Vec3 GameObject::lossy_scale() const {
    const Pose w = world_pose(*this);
    float z = local_scale_.z;
    for (const GameObject* p = parent(); p; p = p->parent()) z *= p->local_scale_.z;
    return {w.scale.x, w.scale.y, z};
}

Vec2 GameObject::transform_point(Vec2 local) const {
    const Pose w = world_pose(*this);
    return w.pos + rotate({local.x * w.scale.x, local.y * w.scale.y}, w.rot);
}

// Undoes transform_point in reverse order. For an object at (10, 0) with a quarter turn and scale
// 2, world (10, 2) gives the offset (0, 2), turned back to (2, 0), divided to (1, 0).
Vec2 GameObject::inverse_transform_point(Vec2 world) const {
    const Pose w = world_pose(*this);
    const Vec2 r = rotate(world - w.pos, -w.rot);
    // An axis scaled to 0 has no inverse; it yields 0 instead of a division by zero.
    return {w.scale.x != 0 ? r.x / w.scale.x : 0, w.scale.y != 0 ? r.y / w.scale.y : 0};
}

void GameObject::set_local_position(Vec3 p) {
    local_pos_ = p;
    on_transform_changed();
}

void GameObject::set_local_rotation(float r) {
    local_rot_ = r;
    on_transform_changed();
}

// Only the parent's pose matters: an object's own rotation and scale do not move its origin. For a
// root, local and world position are the same.
void GameObject::set_position(Vec3 p) {
    const GameObject* par = parent();
    if (!par) {
        set_local_position(p);
        return;
    }
    const Pose pp = world_pose(*par);
    const Vec2 r = rotate(p.xy() - pp.pos, -pp.rot);
    local_pos_ = {pp.scale.x != 0 ? r.x / pp.scale.x : 0, pp.scale.y != 0 ? r.y / pp.scale.y : 0, p.z - pp.z};
    on_transform_changed();
}

// Deliberately skips on_transform_changed: the services would take the body's own motion for a
// move by code. The local z is kept, because the body supplies only a 2D position.
void GameObject::sync_from_body(Vec2 world_pos, float world_rot) {
    const GameObject* par = parent();
    if (!par) {
        local_pos_ = {world_pos, local_pos_.z};
        local_rot_ = world_rot;
        return;
    }
    const Pose pp = world_pose(*par);
    const Vec2 r = rotate(world_pos - pp.pos, -pp.rot);
    local_pos_ = {pp.scale.x != 0 ? r.x / pp.scale.x : 0, pp.scale.y != 0 ? r.y / pp.scale.y : 0, local_pos_.z};
    local_rot_ = world_rot - pp.rot;
}

// World rotations add up the tree, so the parent's is subtracted: a wanted 2.0 under a parent at
// 0.5 stores 1.5.
void GameObject::set_rotation(float r) {
    const GameObject* par = parent();
    local_rot_ = par ? r - par->rotation() : r;
    on_transform_changed();
}

// Moving an object moves it and everything below it: the services hear of each (the physics
// world teleports the bodies there).
void GameObject::on_transform_changed() {
    // Objects placed during loading are not reported to the services.
    if (scene_->loading()) return;
    scene_->notify_moved(*this);
    for (SlotId ch : children_)
        if (GameObject* o = scene_->object_at(ch)) o->on_transform_changed();
}

// Empty role and note are left out together with their spaces, so the shortest message is the
// type, " on " and the quoted path.
void GameObject::throw_missing(const char* type, std::string_view role, std::string_view note) const {
    std::string what = std::string(type) + " on ";
    if (!role.empty()) what += std::string(role) + " ";
    what += "'" + path() + "'";
    if (!note.empty()) what += " " + std::string(note);
    throw MissingReference(what);
}

Component& GameObject::add(const ComponentType& type) { return scene_->add_component(*this, type); }

// ---------------------------------------------------------------------------------------------
// Scene

Scene::Scene(SceneHost& host, std::string name, int build_index)
    : host_(host), name_(std::move(name)), build_index_(build_index) {
    // Starting room, not limits: the lists still grow past it, but a scene below these sizes
    // pushes to them without allocating.
    calls_.reserve(256);
    order_.reserve(256);
    classes_to_prune_.reserve(32);
    frame_order_.reserve(128);
    fixed_order_.reserve(128);
    pending_starts_.reserve(64);
    activation_changes_.reserve(128);
    destroy_queue_.reserve(64);
    remove_queue_.reserve(64);
}

Scene::~Scene() {
    // Unloading: no hooks; the services (the physics world) go last, with everything in them.
    for (const auto& s : owned_services_) s->on_unload();
    // The order is spelled out because the slot tables belong to the base class: left to the
    // default, they would be destroyed after the services.
    components_.clear();
    objects_.clear();
    owned_services_.clear();
}

void Scene::notify_moved(GameObject& obj) {
    for (const auto& s : owned_services_) s->on_object_moved(obj);
}

// Reuses the slot freed last, if there is one. Its generation went up when it was freed: after the
// object {5, 3} is destroyed, the next in that slot is {5, 4}, and the old handle no longer
// matches.
SlotId Scene::alloc_object() {
    std::uint32_t idx;
    if (!free_objects_.empty()) {
        idx = free_objects_.back();
        free_objects_.pop_back();
    } else {
        idx = static_cast<std::uint32_t>(objects_.size());
        objects_.push_back({});
        // The free list gets room for every slot, so destroys never grow it.
        if (free_objects_.capacity() < objects_.capacity()) free_objects_.reserve(objects_.capacity());
    }
    objects_[idx].item = std::make_unique<GameObject>();
    ++live_objects_;
    return {idx, objects_[idx].gen};
}

// Takes ownership and hands out slots as alloc_object does. The component itself stays where it is
// on the heap, so pointers to it survive growth of the table.
SlotId Scene::alloc_component(std::unique_ptr<Component> c) {
    std::uint32_t idx;
    if (!free_components_.empty()) {
        idx = free_components_.back();
        free_components_.pop_back();
    } else {
        idx = static_cast<std::uint32_t>(components_.size());
        components_.push_back({});
        if (free_components_.capacity() < components_.capacity()) free_components_.reserve(components_.capacity());
    }
    components_[idx].item = std::move(c);
    return {idx, components_[idx].gen};
}

GameObject& Scene::create_object(std::string name, GameObject* parent) {
    const SlotId id = alloc_object();
    GameObject& o = *objects_[id.index].item;
    o.scene_ = this;
    o.id_ = id;
    o.name_ = std::move(name);
    if (parent) {
        o.parent_ = parent->id_;
        parent->children_.push_back(id);
        // The new object's own flag is on, so its effective state equals the parent's.
        o.active_in_tree_ = parent->active_in_tree_;
    } else {
        roots_.push_back(id);
    }
    return o;
}

std::vector<GameObject*> Scene::roots() const {
    std::vector<GameObject*> out;
    for (SlotId r : roots_)
        if (GameObject* o = object_at(r)) out.push_back(o);
    return out;
}

namespace {
// Depth first, parent before children. An inactive or destroy-pending object cuts off its whole
// branch, even if a match lies below.
GameObject* find_active(const Scene& scene, GameObject* o, std::string_view name) {
    if (!o->active() || o->destroy_pending()) return nullptr;
    if (o->name() == name) return o;
    for (SlotId c : o->child_ids())
        if (GameObject* ch = scene.object_at(c))
            if (GameObject* hit = find_active(scene, ch, name)) return hit;
    return nullptr;
}
}  // namespace

GameObject* Scene::find(std::string_view name) const {
    // Tree order from the roots, which is creation order for loaded scenes; no allocation.
    for (SlotId r : roots_)
        if (GameObject* o = object_at(r))
            if (GameObject* hit = find_active(*this, o, name)) return hit;
    return nullptr;
}

// "/a/b" loses its slash, finds "a" among the roots and then "b" among its children. The first
// match at each level is final, with no return to a later object of the same name. An empty path
// gives null.
GameObject* Scene::find_path(std::string_view path) const {
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    GameObject* cur = nullptr;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        GameObject* next = nullptr;
        if (!cur) {
            for (SlotId r : roots_)
                if (GameObject* o = object_at(r); o && o->name_ == part) {
                    next = o;
                    break;
                }
        } else {
            next = cur->child(part);
        }
        if (!next) return nullptr;
        cur = next;
        // npos + 1 wraps to 0, so without this break nothing would be cut off and the last part
        // would be looked up again below itself.
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return cur;
}

// Returns a reference, so a class that is unregistered or was not used in this scene gets a shared
// empty list. Adding a component of the class may reallocate the list returned.
const std::vector<SlotId>& Scene::components_of(std::type_index type) const {
    static const std::vector<SlotId> kNone;
    const ComponentType* t = host_.registry().find(type);
    const auto it = t ? by_class_.find(t) : by_class_.end();
    return it == by_class_.end() ? kNone : it->second.live;
}

Component& Scene::add_component(GameObject& obj, std::type_index type) {
    const ComponentType* t = host_.registry().find(type);
    if (!t) throw std::logic_error(std::string("component class not registered: ") + type.name());
    return add_component(obj, *t);
}

Component& Scene::add_component(GameObject& obj, const ComponentType& type) {
    std::unique_ptr<Component> c = make_component(type);
    Component* raw = c.get();
    const SlotId id = alloc_component(std::move(c));
    // The runtime fields are written for new and reused instances alike, so a spare starts with no
    // hooks run and no faults logged.
    raw->created_ = raw->started_ = raw->removed_ = false;
    raw->logged_hooks_ = 0;
    raw->logged_steps_ = 0;
    raw->scene_ = this;
    raw->type_ = &type;
    raw->id_ = id;
    raw->object_ = obj.id_;
    obj.components_.push_back(id);
    // Adding can only set bits; flush_destroyed rebuilds the mask when a component goes.
    obj.hook_mask_ |= type.hooks;
    order_.push_back(id);
    if (type.hooks & kHookFrame) frame_order_.push_back(id);
    if (type.hooks & kHookFixedStep) fixed_order_.push_back(id);
    // A class's list starts with room for a few: hit flashes that come and go then leave it as it
    // was. Its spares get the room its live list has, so that removing them all fits.
    auto [of_class, first] = by_class_.try_emplace(&type);
    ClassEntry& entry = of_class->second;
    if (first) entry.live.reserve(16);
    entry.live.push_back(id);
    if (entry.spares.capacity() < entry.live.capacity()) entry.spares.reserve(entry.live.capacity());
    // Otherwise creation waits for finish_loading, or for set_active to switch the object on. The
    // hook comes last, when the lists already hold the component.
    if (!loading_ && obj.active_in_tree_) create_component(*raw);
    return *raw;
}

// Prefers a spare of the class. The reset happens here and not at release, so a spare keeps its
// old state until it is needed again; it also clears the runtime fields, which add_component then
// fills.
std::unique_ptr<Component> Scene::make_component(const ComponentType& type) {
    auto it = by_class_.find(&type);
    if (it == by_class_.end() || it->second.spares.empty()) return type.create();
    std::unique_ptr<Component> c = std::move(it->second.spares.back());
    it->second.spares.pop_back();
    type.reset(*c);
    return c;
}

void Scene::release_component(std::unique_ptr<Component> c) {
    if (!c) return;
    // References to map values survive rehashing, so the pointer to this list stays good in
    // classes_to_prune_ until the flush uses it. Each list is noted once, however many components
    // it lost.
    ClassEntry& entry = by_class_[c->type_];
    std::vector<SlotId>* ids = &entry.live;
    if (std::find(classes_to_prune_.begin(), classes_to_prune_.end(), ids) == classes_to_prune_.end())
        classes_to_prune_.push_back(ids);
    entry.spares.push_back(std::move(c));
}

void Scene::create_component(Component& c) {
    if (c.created_ || c.removed_) return;
    // Set before the hook, so that a hook which activates objects cannot run it twice. A hook that
    // throws still counts as run: the component gets its start and destroy hooks.
    c.created_ = true;
    guarded(c, Hook::Create, [&] { c.on_create(); });
    // Queued after the hook, so components that the hook creates start ahead of this one.
    pending_starts_.push_back(c.id_);
}

// Inactive branches stay uncreated until set_active reaches them. Both loops go by index and
// reread the size, as creation hooks may add components and children.
void Scene::wake_subtree(GameObject& obj) {
    if (!obj.active_in_tree_) return;
    for (std::size_t i = 0; i < obj.components_.size(); ++i)
        if (Component* c = component_at(obj.components_[i])) create_component(*c);
    for (std::size_t i = 0; i < obj.children_.size(); ++i)
        if (GameObject* ch = object_at(obj.children_[i])) wake_subtree(*ch);
}

// An object with 3 components gets room for at least 7.
void Scene::make_room(GameObject& obj) { obj.components_.reserve(obj.components_.size() + kComponentRoom); }

void Scene::finish_loading() {
    // Cleared first, so that what creation hooks add, move or switch on is treated as at run time.
    // The roots are walked on a copy because those hooks may create new roots.
    loading_ = false;
    for (Slot<GameObject>& s : objects_)
        if (s.item) make_room(*s.item);
    // Every creation hook of the scene, in tree order, before any first-enabled hook.
    for (SlotId r : std::vector<SlotId>(roots_))
        if (GameObject* o = object_at(r)) wake_subtree(*o);
}

// A component enters this list in create_component. Until its start has run, the frame, fixed-step
// and contact hooks pass it over.
void Scene::run_pending_starts() {
    // Starts may create more components; those join the same pass.
    for (std::size_t i = 0; i < pending_starts_.size(); ++i) {
        Component* c = component_at(pending_starts_[i]);
        if (!c || c->started_ || c->removed_) continue;
        // Set before the hook, so a start that throws is not tried again.
        c->started_ = true;
        guarded(*c, Hook::Start, [&] { c->on_start(); });
    }
    pending_starts_.clear();
}

namespace {
// Being queued by destroy does not clear the active flag, so such an object still passes until the
// flush.
bool runs_hooks(const Component* c, const GameObject& o) { return c && c->alive() && o.active(); }
}  // namespace

void Scene::run_fixed_step() {
    // The count is fixed up front: components added by a hook wait for the next step. Walking by
    // index is needed because such an add may reallocate the list.
    const std::size_t n = fixed_order_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = component_at(fixed_order_[i]);
        if (!c || !c->started_ || c->removed_) continue;
        GameObject& o = c->object();
        if (!runs_hooks(c, o)) continue;
        guarded(*c, Hook::FixedStep, [&] { c->on_fixed_step(); });
    }
}

void Scene::run_frame() {
    // The same walk as the fixed step, over the components with a frame hook, in creation order
    // across classes.
    const std::size_t n = frame_order_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = component_at(frame_order_[i]);
        if (!c || !c->started_ || c->removed_) continue;
        GameObject& o = c->object();
        if (!runs_hooks(c, o)) continue;
        guarded(*c, Hook::Frame, [&] { c->on_frame(); });
    }
}

// Tested for each contact, since an earlier one of the same step may have removed the component or
// switched its object off.
void Scene::dispatch_contact_begin(Component& c, const Contact2D& contact) {
    if (!c.started_ || c.removed_ || !c.object().active()) return;
    guarded(c, Hook::ContactBegin, [&] { c.on_contact_begin(contact); });
}

void Scene::dispatch_contact_persist(Component& c, const Contact2D& contact) {
    if (!c.started_ || c.removed_ || !c.object().active()) return;
    guarded(c, Hook::ContactPersist, [&] { c.on_contact_persist(contact); });
}

void Scene::dispatch_trigger_begin(Component& c, Collider2D& other) {
    if (!c.started_ || c.removed_ || !c.object().active()) return;
    guarded(c, Hook::TriggerBegin, [&] { c.on_trigger_begin(other); });
}

namespace {
// The standard heap functions keep the greatest element in front, so ordering by "later" puts the
// earliest call there. Of two calls due at 2.0 with seq 7 and 8, 7 runs first.
bool call_later(const DelayedCall& a, const DelayedCall& b) {
    // Min-heap on due time; equal times keep scheduling order.
    return a.due != b.due ? a.due > b.due : a.seq > b.seq;
}
const char* hook_name(Hook h) {
    switch (h) {
        case Hook::Create:
            return "creation";
        case Hook::Start:
            return "first enabled";
        case Hook::Frame:
            return "frame";
        case Hook::FixedStep:
            return "fixed step";
        case Hook::ContactBegin:
            return "contact begins";
        case Hook::ContactPersist:
            return "contact persists";
        case Hook::TriggerBegin:
            return "trigger begins";
        case Hook::Destroy:
            return "destroy";
        case Hook::Step:
            return "step";
    }
    return "hook";
}
}  // namespace

void Scene::schedule(Component& c, int step, float delay) {
    // Negative, infinite and NaN delays count as 0; a NaN due time would break the heap's
    // ordering. The call still waits for run_due_calls.
    if (!std::isfinite(delay) || delay < 0) delay = 0;
    calls_.push_back({game_time_ + delay, call_seq_++, c.id_, step});
    std::push_heap(calls_.begin(), calls_.end(), call_later);
}

void Scene::run_due_calls() {
    // The front is read again each round, so a call that a step schedules with delay 0 runs in
    // this same pass.
    while (!calls_.empty() && calls_.front().due <= game_time_) {
        std::pop_heap(calls_.begin(), calls_.end(), call_later);
        // Copied out before the step runs, because the step may schedule more and reallocate the
        // heap.
        const DelayedCall call = calls_.back();
        calls_.pop_back();
        // A removed component or destroyed object cancels its calls: the handle no longer resolves.
        Component* c = component_at(call.component);
        // Only removal and destruction cancel a call: a step still runs on an object that is
        // merely switched off.
        if (!c || c->removed_) continue;
        if (GameObject* o = object_at(c->object_); !o || o->destroy_pending_) continue;
        run_step(*c, call.step);
    }
}

void Scene::run_step(Component& c, int step) {
    // An index outside the class's steps is ignored without a log line.
    if (step < 0 || step >= static_cast<int>(c.type_->steps.size())) return;
    try {
        c.type_->steps[static_cast<std::size_t>(step)].run(c);
    } catch (const std::exception& e) {
        report_fault(c, Hook::Step, step, e.what());
    }
}

// Logs each hook or step at most once per component, so a fault repeated each frame does not flood
// the log.
void Scene::report_fault(Component& c, Hook hook, int step, const char* what) {
    if (step >= 0) {
        // The 64 bits are shared by index modulo 64: once step 0 has logged, a fault in step 64
        // stays silent.
        const std::uint64_t bit = std::uint64_t{1} << (step & 63);
        if (c.logged_steps_ & bit) return;
        c.logged_steps_ |= bit;
    } else {
        const std::uint32_t bit = 1u << static_cast<unsigned>(hook);
        if (c.logged_hooks_ & bit) return;
        c.logged_hooks_ |= bit;
    }
    std::string where = step >= 0 ? "step " + c.type_->name + "." + c.type_->steps[static_cast<std::size_t>(step)].name
                                  : std::string(hook_name(hook)) + " hook of " + c.type_->name;
    // The object may no longer resolve; the path then reads "?".
    GameObject* o = object_at(c.object_);
    host_.log("fault: " + where + " on \"" + (o ? o->path() : std::string("?")) + "\" stopped: " + what);
}

void Scene::destroy(GameObject& obj) {
    if (obj.destroy_pending_) return;
    // Only this object is marked; its descendants keep their own flag clear and go when
    // destroy_now walks down from here.
    obj.destroy_pending_ = true;
    destroy_queue_.push_back(obj.id_);
}

void Scene::remove_component(Component& c) {
    if (c.removed_) return;
    // alive() turns false at once and the hook passes skip the component, but its slot and its
    // place in the object's list remain until the flush.
    c.removed_ = true;
    remove_queue_.push_back(c.id_);
}

void Scene::flush_destroyed() {
    bool changed = false;
    // By index, since a destroy hook may queue further removals, which this loop then reaches.
    for (std::size_t i = 0; i < remove_queue_.size(); ++i) {
        Component* c = component_at(remove_queue_[i]);
        if (!c) continue;
        if (c->created_) guarded(*c, Hook::Destroy, [&] { c->on_destroy(); });
        if (GameObject* o = object_at(c->object_)) {
            std::erase(o->components_, c->id_);
            // Rebuilt from the remaining components, because another one may listen to the same
            // hook.
            o->hook_mask_ = 0;
            for (SlotId other : o->components_)
                if (Component* oc = component_at(other)) o->hook_mask_ |= oc->type_->hooks;
        }
        // Fetched only after the destroy hook, which may add components and move the slot table.
        Slot<Component>& s = components_[c->id_.index];
        release_component(std::move(s.item));
        // From here on old ids of this slot resolve to null, which the pruning below relies on.
        ++s.gen;
        free_components_.push_back(remove_queue_[i].index);
        changed = true;
    }
    remove_queue_.clear();
    // Destroying may queue more (destroy hooks); keep going until empty.
    while (!destroy_queue_.empty()) {
        // Taken off before the destruction, as destroy hooks push to this queue. The object may
        // already be gone along with a queued ancestor.
        const SlotId id = destroy_queue_.back();
        destroy_queue_.pop_back();
        if (GameObject* o = object_at(id)) {
            destroy_now(*o);
            changed = true;
        }
    }
    if (changed) {
        // Dead ids are swept out once per flush, not per removal; erase_if keeps the creation
        // order of the rest.
        auto gone = [&](SlotId id) { return component_at(id) == nullptr; };
        std::erase_if(order_, gone);
        std::erase_if(frame_order_, gone);
        std::erase_if(fixed_order_, gone);
        for (std::vector<SlotId>* ids : classes_to_prune_) std::erase_if(*ids, gone);
        classes_to_prune_.clear();
        std::erase_if(roots_, [&](SlotId id) { return object_at(id) == nullptr; });
    }
}

void Scene::destroy_now(GameObject& obj) {
    // Children first, so fixtures and joints go before the bodies they hang on. Each takes itself
    // off the list, so the first one left is always the next.
    while (!obj.children_.empty()) {
        const SlotId ch = obj.children_.front();
        if (GameObject* c = object_at(ch)) destroy_now(*c);
        // A destroyed child has already left the list, so this drops a handle that did not resolve
        // and would otherwise keep the loop on the same entry.
        if (!obj.children_.empty() && obj.children_.front() == ch) obj.children_.erase(obj.children_.begin());
    }
    for (auto it = obj.components_.rbegin(); it != obj.components_.rend(); ++it) {
        Component* c = component_at(*it);
        if (!c) continue;
        // Set before the hook, so that a remove_component from inside it does nothing.
        c->removed_ = true;
        if (c->created_) guarded(*c, Hook::Destroy, [&] { c->on_destroy(); });
    }
    // A second pass, so that during the destroy hooks the object's other components still resolve.
    for (SlotId cid : obj.components_) {
        if (cid.index >= components_.size() || components_[cid.index].gen != cid.gen) continue;
        Slot<Component>& s = components_[cid.index];
        release_component(std::move(s.item));
        ++s.gen;
        free_components_.push_back(cid.index);
    }
    if (GameObject* p = obj.parent()) std::erase(p->children_, obj.id_);
    Slot<GameObject>& s = objects_[obj.id_.index];
    // Copied because the reset below frees obj, and its id with it.
    const std::uint32_t idx = obj.id_.index;
    s.item.reset();
    ++s.gen;
    free_objects_.push_back(idx);
    --live_objects_;
}

// ---------------------------------------------------------------------------------------------
// instantiate

GameObject& Scene::copy_subtree(const GameObject& src, GameObject* parent,
                                std::unordered_map<std::uint32_t, SlotId>& obj_map,
                                std::unordered_map<std::uint32_t, SlotId>& comp_map,
                                std::vector<std::pair<Component*, Component*>>& pairs) {
    // Built inactive-in-tree so no hook runs until the copy is complete.
    GameObject& dst = create_object(src.name_, parent);
    dst.tag_ = src.tag_;
    dst.layer_ = src.layer_;
    dst.active_self_ = src.active_self_;
    // create_object made the copy active, which would let add_component run creation hooks on
    // unfilled fields.
    dst.active_in_tree_ = false;
    dst.local_pos_ = src.local_pos_;
    dst.local_rot_ = src.local_rot_;
    dst.local_scale_ = src.local_scale_;
    // The slot index alone is enough as a key: one slot holds one object at a time.
    obj_map[src.id_.index] = dst.id_;
    for (SlotId cid : src.components_) {
        Component* sc = component_at(cid);
        if (!sc || sc->removed_) continue;
        Component& dc = add_component(dst, *sc->type_);  // inactive: no hook yet
        comp_map[cid.index] = dc.id_;
        // Fields are not copied yet, since a handle may point to a part of the template that has
        // no copy so far.
        pairs.emplace_back(sc, &dc);
    }
    make_room(dst);
    for (SlotId ch : src.children_)
        if (GameObject* c = object_at(ch); c && !c->destroy_pending_) copy_subtree(*c, &dst, obj_map, comp_map, pairs);
    return dst;
}

namespace {
// Fields are paired by position, which works because both instances have the same class and so the
// same description. Members that are not described keep their initial values.
void copy_fields(Component& src, Component& dst, const RefRemap& remap) {
    const std::vector<Field> from = src.type().fields_of(src);
    const std::vector<Field> to = dst.type().fields_of(dst);
    for (std::size_t i = 0; i < from.size() && i < to.size(); ++i) from[i].type->copy(from[i], to[i], remap);
}
}  // namespace

GameObject& Scene::instantiate(const GameObject& tmpl, Vec3 position, float rotation) {
    ++copies_made_;
    std::unordered_map<std::uint32_t, SlotId> obj_map, comp_map;
    std::vector<std::pair<Component*, Component*>> pairs;
    GameObject& copy = copy_subtree(tmpl, nullptr, obj_map, comp_map, pairs);
    const RefRemap remap{this, &obj_map, &comp_map};
    // Runs when both maps are complete, so a handle to any copied object or component can be
    // remapped.
    for (auto& [src, dst] : pairs) copy_fields(*src, *dst, remap);
    // The copy is a root, so local values are world values. The template's scale stays.
    copy.local_pos_ = position;
    copy.local_rot_ = rotation;
    // Settle the copy's active flags from its root; switching on runs the creation hooks.
    const bool self = copy.active_self_;
    // Cleared first because set_active returns early when the flag already matches. For a template
    // switched off, set_active(false) then does nothing and the copy stays off.
    copy.active_self_ = false;
    copy.set_active(self);
    return copy;
}

}  // namespace ragbrawl
