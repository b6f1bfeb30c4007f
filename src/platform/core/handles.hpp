// Weak handles to scene objects and components: slot index + generation. A handle to something
// destroyed or removed reads as missing; dereferencing a missing handle throws MissingReference,
// which the hook dispatcher catches and logs once, so the step stops where it met the gap.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace ragbrawl {

class GameObject;
class Component;

struct SlotId {
    std::uint32_t index = UINT32_MAX;
    std::uint32_t gen = 0;
    constexpr bool is_set() const { return index != UINT32_MAX; }
    constexpr bool operator==(const SlotId&) const = default;
};

class MissingReference : public std::runtime_error {
public:
    explicit MissingReference(const std::string& what) : std::runtime_error(what) {}
};

// The slot tables a scene keeps its objects and components in; a Scene is built on them. A freed
// slot bumps its generation. Handles resolve here and need nothing else of the scene.
class SlotTables {
public:
    GameObject* object_at(SlotId id) const { return find(objects_, id); }
    Component* component_at(SlotId id) const { return find(components_, id); }

protected:
    template <class T>
    struct Slot {
        std::unique_ptr<T> item;
        std::uint32_t gen = 1;
    };
    std::vector<Slot<GameObject>> objects_;
    std::vector<std::uint32_t> free_objects_;
    std::vector<Slot<Component>> components_;
    std::vector<std::uint32_t> free_components_;

private:
    template <class T>
    static T* find(const std::vector<Slot<T>>& slots, SlotId id) {
        if (id.index >= slots.size()) return nullptr;
        const Slot<T>& s = slots[id.index];
        return s.gen == id.gen ? s.item.get() : nullptr;
    }
};

class ObjRef {
public:
    ObjRef() = default;
    ObjRef(const SlotTables* scene, SlotId id) : scene_(scene), id_(id) {}
    ObjRef(const GameObject* obj);  // NOLINT: implicit from an object is the common case

    GameObject* get() const { return scene_ ? scene_->object_at(id_) : nullptr; }
    GameObject& operator*() const { return deref(); }
    GameObject* operator->() const { return &deref(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const ObjRef& o) const { return scene_ == o.scene_ && id_ == o.id_; }

    const SlotTables* scene() const { return scene_; }
    SlotId id() const { return id_; }
    bool is_set() const { return id_.is_set(); }

private:
    GameObject& deref() const {
        if (GameObject* o = get()) return *o;
        throw MissingReference("reference to a scene object");
    }
    const SlotTables* scene_ = nullptr;
    SlotId id_;
};

// Untyped part of a component handle; the loader and copier work on this.
struct RefBase {
    const SlotTables* scene = nullptr;
    SlotId id;
    Component* get_base() const { return scene ? scene->component_at(id) : nullptr; }
};

template <class T>
class Ref : public RefBase {
public:
    Ref() = default;
    Ref(T* c);  // NOLINT: implicit from a component pointer; defined in runtime.hpp

    T* get() const { return static_cast<T*>(get_base()); }
    T& operator*() const { return deref(); }
    T* operator->() const { return &deref(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return scene == o.scene && id == o.id; }

private:
    T& deref() const {
        if (T* c = get()) return *c;
        throw MissingReference(std::string("reference to ") + T::kTypeName);
    }
};

}  // namespace ragbrawl
