// The scene/object runtime: objects in a tree, components with lifecycle hooks, weak handles,
// delayed calls by step name, template copies and deferred destruction. The layers above reach
// in through two seams: the SceneHost that runs a scene, and the services attached to it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/describe.hpp"
#include "platform/core/handles.hpp"
#include "platform/core/math.hpp"

namespace ragbrawl {

class Scene;
class GameObject;
class Rng;
class SceneHost;  // host.hpp
// What the contact hooks receive; physics defines them.
class Collider2D;
struct Contact2D;

// ---------------------------------------------------------------------------------------------
// Component types: one registry entry per class, by class name.

// Which per-step hooks a class overrides, found at registration, so the loop and the contact
// dispatch visit only the components that listen.
enum HookBits : std::uint32_t {
    kHookFrame = 1,
    kHookFixedStep = 2,
    kHookContactBegin = 4,
    kHookContactPersist = 8,
    kHookTriggerBegin = 16
};

// One address per component class: comparing it is how a lookup by class skips a dynamic_cast.
template <class T>
const void* class_key() {
    static constexpr char key = 0;
    return &key;
}

struct ComponentType {
    std::string name;
    std::uint32_t hooks = 0;  // HookBits
    std::type_index cpp_type = typeid(void);
    std::size_t size = 0;       // of an instance
    const void* key = nullptr;  // class_key of the class
    // Whether the class derives from another registered class: only its instances can answer a
    // lookup for a class other than their own, so only they pay a dynamic_cast.
    bool derived = false;
    bool (*is_a)(const Component&) = nullptr;
    std::function<std::unique_ptr<Component>()> create;
    // Returns a used instance to the state of a new one, so scenes can reuse it.
    std::function<void(Component&)> reset;
    // Makes `to` (an instance of this class) a copy of `from`, every member described or not: what a
    // snapshot keeps of a component. Assignment reuses `to`'s storage, so saving into kept
    // instances allocates nothing once their lists have grown.
    void (*copy_state)(const Component& from, Component& to) = nullptr;
    std::function<void(Component&, FieldCollector&)> collect;
    std::vector<StepInfo> steps;

    // Index of the named step, or -1.
    int find_step(std::string_view step) const;
    // Index of the step described with this member, or -1.
    template <class C>
    int find_step(void (C::*member)()) const {
        for (std::size_t i = 0; i < steps.size(); ++i)
            if (steps[i].owner == typeid(C) && steps[i].is(&member)) return static_cast<int>(i);
        return -1;
    }
    // The field table of one instance.
    std::vector<Field> fields_of(Component& c) const {
        FieldCollector fc;
        collect(c, fc);
        return std::move(fc.fields);
    }
};

class ComponentRegistry {
public:
    template <class T>
    void add();
    const ComponentType* find(std::string_view name) const;
    const ComponentType* find(std::type_index t) const;
    template <class T>
    const ComponentType& of() const {
        return require(typeid(T), T::kTypeName);
    }
    std::vector<std::string> names() const;

private:
    void insert(std::unique_ptr<ComponentType> type);
    // Marks `type` and the registered classes as derived where one is a subclass of the other.
    void note_derivations(ComponentType& type, const Component& instance);
    const ComponentType& require(std::type_index t, const char* name) const;
    std::vector<std::unique_ptr<ComponentType>> types_;
    std::unordered_map<std::string, const ComponentType*> by_name_;
    std::unordered_map<std::type_index, const ComponentType*> by_cpp_;
};

// ---------------------------------------------------------------------------------------------
// Seams to the layers above

class ComponentMoves;  // snapshot.hpp

// What a scene service keeps of its own in a snapshot of the scene; the service makes and reads it.
class ServiceState {
public:
    virtual ~ServiceState() = default;
    virtual std::size_t bytes() const = 0;
};

// A service that a layer above attaches to each scene it makes (the physics world is one). The
// scene owns it and tells it when code moves an object and when the scene unloads, and a
// snapshot of the scene asks it for its own state.
class SceneService {
public:
    virtual ~SceneService() = default;
    // Copies what the service keeps beyond the scene's objects into `into`, which holds what it
    // made at an earlier save (null the first time) for it to reuse.
    virtual void save_state(std::unique_ptr<ServiceState>& into) { (void)into; }
    // Goes back to a state it saved, after the objects and components are back; `moves` names the
    // components now at another address than when saved.
    virtual void restore_state(const ServiceState& from, const ComponentMoves& moves) {
        (void)from;
        (void)moves;
    }
    // Code moved `obj` (a transform setter, not a body's own motion); called for every object of
    // the moved subtree, parents first.
    virtual void on_object_moved(GameObject& obj) { (void)obj; }
    // The scene is unloading: no hook runs any more; its objects go next, then its services.
    virtual void on_unload() {}
};

// ---------------------------------------------------------------------------------------------
// Components

enum class Hook : std::uint8_t {
    Create,
    Start,
    Frame,
    FixedStep,
    ContactBegin,
    ContactPersist,
    TriggerBegin,
    Destroy,
    Step
};

class Component {
public:
    virtual ~Component() = default;

    GameObject& object() const;
    Scene& scene() const { return *scene_; }
    SlotId id() const { return id_; }
    const ComponentType& type() const { return *type_; }
    bool alive() const { return !removed_; }

    // Lifecycle hooks; override only those used.
    virtual void on_create() {}
    virtual void on_start() {}
    virtual void on_frame() {}
    virtual void on_fixed_step() {}
    virtual void on_contact_begin(const Contact2D&) {}
    virtual void on_contact_persist(const Contact2D&) {}
    virtual void on_trigger_begin(Collider2D&) {}
    virtual void on_destroy() {}
    // Runtime plumbing for platform components: the object's active-in-hierarchy state changed.
    virtual void on_active_changed(bool) {}
    // Checked once after scene data is loaded and references resolved; a false return with
    // `error` set makes the load fail naming this component.
    virtual bool validate(std::string& /*error*/) const { return true; }

    // Schedule a named step of this component after `delay` seconds of scaled game time.
    void invoke(std::string_view step, float delay);
    // The same step named by its member, `invoke(&Weapon::Close_Off, 1)`, so that a misspelt
    // step does not compile; it is the described step, in one order with calls by name.
    template <class C>
    void invoke(void (C::*step)(), float delay) {
        static_assert(std::is_base_of_v<Component, C>, "a step of a component class");
        schedule_step(type_->find_step(step), delay);
    }
    // Delta time of the current context: the fixed step inside fixed steps and contact
    // callbacks, the scaled frame delta otherwise.
    float dt() const;
    Rng& random() const;
    void log(std::string_view line) const;

private:
    friend class Scene;
    friend class GameObject;
    void schedule_step(int step, float delay);

    Scene* scene_ = nullptr;
    const ComponentType* type_ = nullptr;
    SlotId id_;
    SlotId object_;
    bool created_ = false;
    bool started_ = false;
    bool removed_ = false;
    std::uint32_t logged_hooks_ = 0;  // hooks that already logged a fault
    std::uint64_t logged_steps_ = 0;  // steps that already logged a fault
};

template <class T>
Ref<T>::Ref(T* c) {
    if (c) {
        scene = &static_cast<Component*>(c)->scene();
        id = static_cast<Component*>(c)->id();
    }
}

template <class T>
void ComponentRegistry::add() {
    auto type = std::make_unique<ComponentType>();
    type->name = T::kTypeName;
    type->cpp_type = typeid(T);
    type->size = sizeof(T);
    type->key = class_key<T>();
    type->is_a = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
    type->create = [] { return std::make_unique<T>(); };
    type->reset = [](Component& c) { static_cast<T&>(c) = T(); };
    static_assert(std::is_copy_assignable_v<T>, "a snapshot copies components whole");
    type->copy_state = [](const Component& from, Component& to) { static_cast<T&>(to) = static_cast<const T&>(from); };
    type->collect = [](Component& c, FieldCollector& fc) { static_cast<T&>(c).describe(fc); };
    // A hook the class does not override still names Component's own member.
    using B = Component;
    type->hooks =
        (std::is_same_v<decltype(&T::on_frame), decltype(&B::on_frame)> ? 0u : kHookFrame) |
        (std::is_same_v<decltype(&T::on_fixed_step), decltype(&B::on_fixed_step)> ? 0u : kHookFixedStep) |
        (std::is_same_v<decltype(&T::on_contact_begin), decltype(&B::on_contact_begin)> ? 0u : kHookContactBegin) |
        (std::is_same_v<decltype(&T::on_contact_persist), decltype(&B::on_contact_persist)> ? 0u
                                                                                            : kHookContactPersist) |
        (std::is_same_v<decltype(&T::on_trigger_begin), decltype(&B::on_trigger_begin)> ? 0u : kHookTriggerBegin);
    StepCollector sc;
    T probe;
    probe.describe(sc);
    type->steps = std::move(sc.steps);
    note_derivations(*type, probe);
    insert(std::move(type));
}

// `c` as a T, or null: the same answer as dynamic_cast, which only instances of derived
// classes (and lookups of classes that are not components, such as Component) still need.
// A class other classes derive from is registered too, so that they are known as derived.
template <class T>
T* component_cast(Component* c) {
    if constexpr (requires { T::kTypeName; }) {
        if (!c) return nullptr;
        const ComponentType& type = c->type();
        if (type.key == class_key<std::remove_cv_t<T>>()) return static_cast<T*>(c);
        if (!type.derived) return nullptr;
    }
    return dynamic_cast<T*>(c);
}

// ---------------------------------------------------------------------------------------------
// Scene objects

class GameObject {
public:
    const std::string& name() const { return name_; }
    void set_name(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void set_tag(std::string t) { tag_ = std::move(t); }
    bool compare_tag(std::string_view t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void set_layer(int l) { layer_ = l; }

    bool active_self() const { return active_self_; }
    bool active() const { return active_in_tree_; }  // self and every ancestor active
    // Immediate; switching on runs the creation hooks of components not yet created.
    void set_active(bool on);

    SlotId id() const { return id_; }
    Scene& scene() const { return *scene_; }
    ObjRef ref() const;
    GameObject* parent() const;
    const std::vector<SlotId>& child_ids() const { return children_; }
    std::vector<GameObject*> children() const;
    GameObject* child(std::string_view name) const;  // direct child by name
    GameObject* root();                              // topmost ancestor
    bool is_descendant_of(const GameObject& other) const;
    std::string path() const;  // "a/b/c"
    bool destroy_pending() const { return destroy_pending_; }

    // Transform. Rotation is about z, in radians, counter-clockwise.
    Vec3 local_position() const { return local_pos_; }
    float local_rotation() const { return local_rot_; }
    Vec3 local_scale() const { return local_scale_; }
    void set_local_position(Vec3 p);
    void set_local_rotation(float r);
    void set_local_scale(Vec3 s) { local_scale_ = s; }
    Vec3 position() const;
    float rotation() const;
    void set_position(Vec3 p);
    void set_rotation(float r);
    // World point of a point given in this object's local frame (scale included).
    Vec2 transform_point(Vec2 local) const;
    Vec2 inverse_transform_point(Vec2 world) const;
    // World scale: product of local scales up the tree.
    Vec3 lossy_scale() const;
    // Physics plumbing: takes a body's world pose without teleporting the body back.
    void sync_from_body(Vec2 world_pos, float world_rot);

    // Components
    const std::vector<SlotId>& component_ids() const { return components_; }
    // Hooks that some component of this object listens to (HookBits).
    std::uint32_t hook_mask() const { return hook_mask_; }
    template <class T>
    T* get() const;
    template <class T>
    std::vector<T*> get_all() const;
    // The first component of class T here for which `pred` holds, or null; allocates nothing.
    template <class T, class Pred>
    T* get_if(Pred&& pred) const;
    // On this object or the nearest ancestor that has one.
    template <class T>
    T* get_in_parent() const;
    // The first component of class T here, for a step that cannot go on without it: a missing
    // one throws MissingReference "T on [role ]'path'[ note]", which ends the step there.
    template <class T>
    T& require(std::string_view role = {}, std::string_view note = {}) const;
    template <class T>
    void get_in_children(std::vector<T*>& out, bool include_inactive) const;
    // Adds a component at run time; its creation hook runs inside the add when the object is
    // active.
    template <class T>
    T& add();
    Component& add(const ComponentType& type);

private:
    friend class Scene;
    friend class ObjRef;
    friend class SceneSnapshot;
    void collect_activation(bool parent_active, std::vector<GameObject*>& changed);
    [[noreturn]] void throw_missing(const char* type, std::string_view role, std::string_view note) const;
    void on_transform_changed();

    Scene* scene_ = nullptr;
    SlotId id_;
    SlotId parent_;
    std::vector<SlotId> children_;
    std::vector<SlotId> components_;
    std::string name_;
    std::string tag_;
    int layer_ = 0;
    bool active_self_ = true;
    bool active_in_tree_ = true;
    bool destroy_pending_ = false;
    std::uint32_t hook_mask_ = 0;
    Vec3 local_pos_;
    float local_rot_ = 0;
    Vec3 local_scale_{1, 1, 1};
};

// ---------------------------------------------------------------------------------------------
// The scene

struct DelayedCall {
    double due = 0;
    std::uint64_t seq = 0;
    SlotId component;
    int step = -1;
};

class Scene : public SlotTables {
public:
    Scene(SceneHost& host, std::string name, int build_index);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    SceneHost& host() const { return host_; }
    const std::string& name() const { return name_; }
    int build_index() const { return build_index_; }

    // Services, found by type. `attach` hands one to the scene (it lives as long as the scene and
    // hears moves and the unload); `provide` lends one that the caller keeps alive.
    template <class S>
    S& attach(std::unique_ptr<S> service);
    template <class S>
    void provide(S& service);
    template <class S>
    S* find_service() const;
    // Throws std::logic_error when the scene was made without one.
    template <class S>
    S& service() const;

    // Objects. New objects are active and have no components.
    GameObject& create_object(std::string name, GameObject* parent = nullptr);
    // First object, in creation order, with this name that is active in the tree.
    GameObject* find(std::string_view name) const;
    // "a/b/c" from the roots; inactive objects included.
    GameObject* find_path(std::string_view path) const;
    std::vector<GameObject*> roots() const;
    std::size_t object_count() const { return live_objects_; }
    std::size_t component_count() const { return order_.size(); }
    std::uint64_t copies_made() const { return copies_made_; }

    // Deep copy of a template subtree placed at `position` with `rotation`: components copied
    // field by field, handles into the template remapped into the copy, handles elsewhere kept.
    // The copy keeps the template's own active flag (templates are inactive; the caller
    // switches the copy on). The copy is a new root.
    GameObject& instantiate(const GameObject& tmpl, Vec3 position, float rotation = 0);

    // Deferred to the end of the frame, with the whole subtree.
    void destroy(GameObject& obj);
    // Deferred removal of one component.
    void remove_component(Component& c);

    Component& add_component(GameObject& obj, const ComponentType& type);
    Component& add_component(GameObject& obj, std::type_index type);

    // Loading support: objects and components built without hooks, then woken together so that
    // every creation hook of the scene runs before any first-enabled hook.
    void begin_loading() { loading_ = true; }
    void finish_loading();
    bool loading() const { return loading_; }

    // Delayed calls on scaled game time.
    void schedule(Component& c, int step, float delay);
    double game_time() const { return game_time_; }

    // Frame driving, in the order the application calls them.
    void run_pending_starts();
    void run_fixed_step();
    void run_frame();
    void advance_game_time(double scaled_dt) { game_time_ += scaled_dt; }
    void run_due_calls();
    void flush_destroyed();

    // Calls a named step of a component with fault containment (buttons, delayed calls).
    void run_step(Component& c, int step);
    // Runs a hook with fault containment: a missing reference ends the hook and is logged once.
    template <class F>
    void guarded(Component& c, Hook hook, F&& f);

    // Called by the physics layer after a step, with contact handling contained per hook.
    void dispatch_contact_begin(Component& c, const Contact2D& contact);
    void dispatch_contact_persist(Component& c, const Contact2D& contact);
    void dispatch_trigger_begin(Component& c, Collider2D& other);

    // For the collectors: every live component in creation order.
    const std::vector<SlotId>& component_order() const { return order_; }
    // The live components of exactly class T (not of classes derived from it) in creation order,
    // so that a collector visits one kind without a cast per component.
    template <class T>
    const std::vector<SlotId>& components_of() const {
        return components_of(std::type_index(typeid(T)));
    }
    const std::vector<SlotId>& components_of(std::type_index type) const;
    // Visits the components alive when it starts; the callback may add components (the list
    // then grows and may move, so it is walked by index) but those wait for the next walk.
    template <class T, class F>
    void for_each(F&& f) const {
        const std::size_t n = order_.size();
        for (std::size_t i = 0; i < n; ++i)
            if (auto* t = component_cast<T>(component_at(order_[i]))) f(*t);
    }

private:
    friend class GameObject;
    friend class SceneSnapshot;

    SlotId alloc_object();
    SlotId alloc_component(std::unique_ptr<Component> c);
    std::unique_ptr<Component> make_component(const ComponentType& type);
    void release_component(std::unique_ptr<Component> c);
    // Gives a built object's component list its room for run-time components.
    void make_room(GameObject& obj);
    void wake_subtree(GameObject& obj);
    void create_component(Component& c);
    void report_fault(Component& c, Hook hook, int step, const char* what);
    void destroy_now(GameObject& obj);
    GameObject& copy_subtree(const GameObject& src, GameObject* parent,
                             std::unordered_map<std::uint32_t, SlotId>& obj_map,
                             std::unordered_map<std::uint32_t, SlotId>& comp_map,
                             std::vector<std::pair<Component*, Component*>>& pairs);

    struct ServiceEntry {
        const void* key;
        void* service;
    };
    template <class S>
    static const void* service_key() {
        static constexpr char key = 0;
        return &key;
    }
    void notify_moved(GameObject& obj);

    SceneHost& host_;
    std::string name_;
    int build_index_;
    std::vector<ServiceEntry> services_;
    std::vector<std::unique_ptr<SceneService>> owned_services_;
    std::vector<SlotId> roots_;
    std::vector<SlotId> order_;        // live components in creation order
    std::vector<SlotId> frame_order_;  // those with a frame hook
    std::vector<SlotId> fixed_order_;  // those with a fixed-step hook
    // Per class: its live components (order_ split by class) and the instances of its removed
    // ones, every one kept for reuse: components added and removed during play (hit flashes) then
    // cost no allocation below the class's peak, which also bounds what the spares hold. The
    // spares keep room for as many as the live list has, so a destroy never grows them.
    struct ClassEntry {
        std::vector<SlotId> live;
        std::vector<std::unique_ptr<Component>> spares;
    };
    std::unordered_map<const ComponentType*, ClassEntry> by_class_;
    std::vector<std::vector<SlotId>*> classes_to_prune_;  // lists that lost a component this frame
    std::vector<SlotId> pending_starts_;                  // created, first-enabled hook not yet run
    std::vector<GameObject*> activation_changes_;         // set_active's, a stack of calls
    std::vector<SlotId> destroy_queue_;                   // objects
    std::vector<SlotId> remove_queue_;                    // components
    std::vector<DelayedCall> calls_;                      // min-heap on (due, seq)
    // Room an object's component list keeps beyond what it holds, for components added at run
    // time (a part's hit flashes).
    static constexpr std::size_t kComponentRoom = 4;
    std::uint64_t call_seq_ = 0;
    std::uint64_t copies_made_ = 0;
    double game_time_ = 0;
    std::size_t live_objects_ = 0;
    bool loading_ = false;
};

inline ObjRef GameObject::ref() const { return ObjRef(scene_, id_); }

template <class S>
S& Scene::attach(std::unique_ptr<S> service) {
    S& s = *service;
    services_.push_back({service_key<S>(), &s});
    owned_services_.push_back(std::move(service));
    return s;
}

template <class S>
void Scene::provide(S& service) {
    services_.push_back({service_key<S>(), &service});
}

template <class S>
S* Scene::find_service() const {
    for (const ServiceEntry& e : services_)
        if (e.key == service_key<S>()) return static_cast<S*>(e.service);
    return nullptr;
}

template <class S>
S& Scene::service() const {
    if (S* s = find_service<S>()) return *s;
    throw std::logic_error("scene \"" + name_ + "\" was made without a service it needs");
}

template <class T>
T* GameObject::get() const {
    for (SlotId c : components_)
        if (auto* t = component_cast<T>(scene_->component_at(c))) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::get_all() const {
    std::vector<T*> out;
    for (SlotId c : components_)
        if (auto* t = component_cast<T>(scene_->component_at(c))) out.push_back(t);
    return out;
}

template <class T, class Pred>
T* GameObject::get_if(Pred&& pred) const {
    for (SlotId c : components_)
        if (auto* t = component_cast<T>(scene_->component_at(c)); t && pred(*t)) return t;
    return nullptr;
}

template <class T>
T* GameObject::get_in_parent() const {
    for (const GameObject* o = this; o; o = o->parent())
        if (T* t = o->get<T>()) return t;
    return nullptr;
}

template <class T>
T& GameObject::require(std::string_view role, std::string_view note) const {
    if (T* t = get<T>()) return *t;
    throw_missing(T::kTypeName, role, note);
}

template <class T>
T& GameObject::add() {
    return static_cast<T&>(scene_->add_component(*this, std::type_index(typeid(T))));
}

template <class T>
void GameObject::get_in_children(std::vector<T*>& out, bool include_inactive) const {
    if (!include_inactive && !active_in_tree_) return;
    for (SlotId c : components_)
        if (auto* t = component_cast<T>(scene_->component_at(c))) out.push_back(t);
    for (SlotId ch : children_)
        if (GameObject* o = scene_->object_at(ch)) o->get_in_children(out, include_inactive);
}

template <class F>
void Scene::guarded(Component& c, Hook hook, F&& f) {
    try {
        f();
    } catch (const MissingReference& e) {
        report_fault(c, hook, -1, e.what());
    } catch (const std::exception& e) {
        report_fault(c, hook, -1, e.what());
    }
}

}  // namespace ragbrawl
