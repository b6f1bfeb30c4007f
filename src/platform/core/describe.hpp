// Self-description of components: each class lists its public fields and named steps once, in a
// `describe` template. The same description drives scene loading, copying, debug dumps, button
// binding and delayed calls by name.
//
// The field collector turns a description into the component's field table: per field its name,
// its address and its FieldType, the typed operations on that kind of field. Each operation has
// one reader: the copier copies, the loader reads scene data, the dump writes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/handles.hpp"
#include "platform/core/math.hpp"

namespace ragbrawl {

class Component;
struct Field;

// What a component reference accepts: the class, by name for messages and as a type test.
struct RefTarget {
    const char* type_name;
    bool (*accepts)(const Component*);
};

// Element access of a std::vector<Ref<T>> without knowing T.
struct RefListAccess {
    RefTarget target;
    std::size_t (*size)(const void* list);
    void (*resize)(void* list, std::size_t n);
    RefBase* (*at)(void* list, std::size_t i);
};

// What the copier gives `copy`: where handles into the copied subtree go (slot index in the
// template -> slot in the copy). Handles to anything else are kept.
struct RefRemap {
    const SlotTables* copy_scene = nullptr;
    const std::unordered_map<std::uint32_t, SlotId>* objects = nullptr;
    const std::unordered_map<std::uint32_t, SlotId>* components = nullptr;

    void apply(ObjRef& ref) const;
    void apply(RefBase& ref) const;
};

// What `read` gives the loader: a reference path to resolve once every object exists. `element`
// is the list index, or -1 for a single reference.
struct RefRequest {
    ObjRef* object = nullptr;      // an object reference, or
    RefBase* component = nullptr;  // a component reference of class `target`
    const RefTarget* target = nullptr;
    std::string path;
    int element = -1;
};

// What the dump gives `write`: the scene-data form of what a reference points at (in the dump's
// own names for objects).
class RefNames {
public:
    virtual nlohmann::ordered_json object_text(const ObjRef& ref) const = 0;
    virtual nlohmann::ordered_json component_text(const RefBase& ref) const = 0;

protected:
    ~RefNames() = default;
};

// The operations on one kind of field (one table per kind, in describe.cpp).
struct FieldType {
    // `to` is the same field of another instance of the same class.
    void (*copy)(const Field& from, const Field& to, const RefRemap& remap);
    // Throws ValueError (json_values.hpp) saying what is wrong with the value; references are
    // emptied and requested in `refs`, in order.
    void (*read)(const Field& to, const nlohmann::json& value, std::vector<RefRequest>& refs);
    nlohmann::ordered_json (*write)(const Field& from, const RefNames& names);
};

namespace field_types {
extern const FieldType kBool, kInt32, kFloat, kString, kVec2, kVec3, kColor, kColor32, kChoice, kObjectRef,
    kComponentRef, kObjectRefList, kComponentRefList, kStringList, kFloatList;
}  // namespace field_types

// One described field of one component instance.
struct Field {
    const char* name = "";
    void* ptr = nullptr;
    const FieldType* type = nullptr;
    // What some kinds need beyond the address: a RefTarget (component references), a
    // RefListAccess (lists of them), the names of a choice.
    const void* detail = nullptr;

    const RefTarget& ref_target() const { return *static_cast<const RefTarget*>(detail); }
    const RefListAccess& ref_list() const { return *static_cast<const RefListAccess*>(detail); }
    const std::vector<std::string_view>& choices() const {
        return *static_cast<const std::vector<std::string_view>*>(detail);
    }
};

template <class T>
inline constexpr RefTarget kRefTarget{T::kTypeName,
                                      [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; }};

template <class T>
inline constexpr RefListAccess kRefList{
    kRefTarget<T>,
    [](const void* p) { return static_cast<const std::vector<Ref<T>>*>(p)->size(); },
    [](void* p, std::size_t n) { static_cast<std::vector<Ref<T>>*>(p)->resize(n); },
    [](void* p, std::size_t i) -> RefBase* { return &(*static_cast<std::vector<Ref<T>>*>(p))[i]; },
};

// Collects the field table of one instance, in declaration order. Steps are ignored here.
class FieldCollector {
public:
    std::vector<Field> fields;

    void field(const char* n, bool& v) { add(n, &v, field_types::kBool); }
    void field(const char* n, std::int32_t& v) { add(n, &v, field_types::kInt32); }
    void field(const char* n, float& v) { add(n, &v, field_types::kFloat); }
    void field(const char* n, std::string& v) { add(n, &v, field_types::kString); }
    void field(const char* n, Vec2& v) { add(n, &v, field_types::kVec2); }
    void field(const char* n, Vec3& v) { add(n, &v, field_types::kVec3); }
    void field(const char* n, Color& v) { add(n, &v, field_types::kColor); }
    void field(const char* n, Color32& v) { add(n, &v, field_types::kColor32); }
    void field(const char* n, ObjRef& v) { add(n, &v, field_types::kObjectRef); }
    void field(const char* n, std::vector<ObjRef>& v) { add(n, &v, field_types::kObjectRefList); }
    void field(const char* n, std::vector<std::string>& v) { add(n, &v, field_types::kStringList); }
    void field(const char* n, std::vector<float>& v) { add(n, &v, field_types::kFloatList); }
    template <class T>
    void field(const char* n, Ref<T>& v) {
        add(n, static_cast<RefBase*>(&v), field_types::kComponentRef, &kRefTarget<T>);
    }
    template <class T>
    void field(const char* n, std::vector<Ref<T>>& v) {
        add(n, &v, field_types::kComponentRefList, &kRefList<T>);
    }
    // An int field whose scene-data form is one of `names`.
    void choice(const char* n, int& v, const std::vector<std::string_view>& names) {
        add(n, &v, field_types::kChoice, &names);
    }
    template <class C>
    void step(const char*, void (C::*)()) {}

private:
    void add(const char* n, void* p, const FieldType& type, const void* detail = nullptr) {
        fields.push_back(Field{n, p, &type, detail});
    }
};

// A named step: a public no-argument operation that delayed calls and buttons can run. Code
// that names it by its member finds it through `owner` and `is`, so both forms reach one step.
struct StepInfo {
    std::string name;
    std::function<void(Component&)> run;
    std::type_index owner = typeid(void);        // the class whose member it is
    std::function<bool(const void* member)> is;  // whether *member, a void (owner::*)(), is it
};

class StepCollector {
public:
    std::vector<StepInfo> steps;
    template <class... A>
    void field(A&&...) {}
    template <class... A>
    void choice(A&&...) {}
    template <class C>
    void step(const char* n, void (C::*fn)()) {
        steps.push_back({n, [fn](Component& c) { (static_cast<C&>(c).*fn)(); }, typeid(C),
                         [fn](const void* member) { return *static_cast<void (C::*const*)()>(member) == fn; }});
    }
};

}  // namespace ragbrawl
