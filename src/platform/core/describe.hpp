// Self-description of components: each class lists its public fields and named steps once, in a
// `describe` template. The same description drives scene loading, copying, debug dumps, button
// binding and delayed calls by name.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/handles.hpp"
#include "platform/core/math.hpp"

class Component;

enum class FieldKind {
    Bool, Int, Float, String, Vec2, Vec3, Color, Color32, Enum,
    ObjRef, CompRef, ObjRefList, CompRefList, StringList, FloatList
};

// Type-erased view of one described field of one component instance.
struct FieldSlot {
    const char* name = "";
    FieldKind kind = FieldKind::Int;
    void* ptr = nullptr;
    // Component references: the accepted type, checked on assignment.
    const char* ref_type = nullptr;
    bool (*accepts)(const Component*) = nullptr;
    // Component-reference lists: element access without knowing T.
    std::size_t (*list_size)(const void*) = nullptr;
    void (*list_resize)(void*, std::size_t) = nullptr;
    RefBase* (*list_at)(void*, std::size_t) = nullptr;
    // Enums stored as int: the allowed names, index = value.
    const std::vector<std::string_view>* enum_names = nullptr;
};

// Collects the field slots of one instance, in declaration order. Steps are ignored here.
class FieldCollector {
public:
    std::vector<FieldSlot> slots;

    void field(const char* n, bool& v) { add(n, FieldKind::Bool, &v); }
    void field(const char* n, std::int32_t& v) { add(n, FieldKind::Int, &v); }
    void field(const char* n, float& v) { add(n, FieldKind::Float, &v); }
    void field(const char* n, std::string& v) { add(n, FieldKind::String, &v); }
    void field(const char* n, Vec2& v) { add(n, FieldKind::Vec2, &v); }
    void field(const char* n, Vec3& v) { add(n, FieldKind::Vec3, &v); }
    void field(const char* n, Color& v) { add(n, FieldKind::Color, &v); }
    void field(const char* n, Color32& v) { add(n, FieldKind::Color32, &v); }
    void field(const char* n, ObjRef& v) { add(n, FieldKind::ObjRef, &v); }
    void field(const char* n, std::vector<ObjRef>& v) { add(n, FieldKind::ObjRefList, &v); }
    void field(const char* n, std::vector<std::string>& v) { add(n, FieldKind::StringList, &v); }
    void field(const char* n, std::vector<float>& v) { add(n, FieldKind::FloatList, &v); }
    template <class T>
    void field(const char* n, Ref<T>& v) {
        FieldSlot s{n, FieldKind::CompRef, static_cast<RefBase*>(&v)};
        s.ref_type = T::kTypeName;
        s.accepts = &accepts_type<T>;
        slots.push_back(s);
    }
    template <class T>
    void field(const char* n, std::vector<Ref<T>>& v) {
        FieldSlot s{n, FieldKind::CompRefList, &v};
        s.ref_type = T::kTypeName;
        s.accepts = &accepts_type<T>;
        s.list_size = [](const void* p) { return static_cast<const std::vector<Ref<T>>*>(p)->size(); };
        s.list_resize = [](void* p, std::size_t n) { static_cast<std::vector<Ref<T>>*>(p)->resize(n); };
        s.list_at = [](void* p, std::size_t i) -> RefBase* { return &(*static_cast<std::vector<Ref<T>>*>(p))[i]; };
        slots.push_back(s);
    }
    // An int field whose scene-data form is one of `names`.
    void choice(const char* n, int& v, const std::vector<std::string_view>& names) {
        FieldSlot s{n, FieldKind::Enum, &v};
        s.enum_names = &names;
        slots.push_back(s);
    }
    template <class C>
    void step(const char*, void (C::*)()) {}

private:
    void add(const char* n, FieldKind k, void* p) { slots.push_back(FieldSlot{n, k, p}); }
    template <class T>
    static bool accepts_type(const Component* c) { return dynamic_cast<const T*>(c) != nullptr; }
};

// A named step: a public no-argument operation that delayed calls and buttons can run.
struct StepInfo {
    std::string name;
    std::function<void(Component&)> run;
};

class StepCollector {
public:
    std::vector<StepInfo> steps;
    template <class... A> void field(A&&...) {}
    template <class... A> void choice(A&&...) {}
    template <class C>
    void step(const char* n, void (C::*fn)()) {
        steps.push_back({n, [fn](Component& c) { (static_cast<C&>(c).*fn)(); }});
    }
};
