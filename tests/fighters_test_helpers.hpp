// Helpers shared by the fighters and combat tests: reading described fields (private working
// state included) and building objects whose components need their fields set before they wake.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/core/describe.hpp"
#include "platform/core/runtime.hpp"

namespace ragbrawl {

namespace fighters_test {

template <class T>
const FieldType& kind_of();
template <>
inline const FieldType& kind_of<float>() {
    return field_types::kFloat;
}
template <>
inline const FieldType& kind_of<bool>() {
    return field_types::kBool;
}
template <>
inline const FieldType& kind_of<std::int32_t>() {
    return field_types::kInt32;
}
template <>
inline const FieldType& kind_of<ObjRef>() {
    return field_types::kObjectRef;
}
template <>
inline const FieldType& kind_of<Vec2>() {
    return field_types::kVec2;
}

// The described field `name` of `c`, checked for its kind.
template <class T>
T& field(Component& c, std::string_view name) {
    for (const Field& s : c.type().fields_of(c)) {
        if (name != s.name) continue;
        if (s.type != &kind_of<T>()) throw std::logic_error("field " + std::string(name) + " has another kind");
        return *static_cast<T*>(s.ptr);
    }
    throw std::out_of_range(c.type().name + " describes no field " + std::string(name));
}

// Names of the described fields, in order.
inline std::vector<std::string> field_names(Component& c) {
    std::vector<std::string> out;
    for (const Field& s : c.type().fields_of(c)) out.emplace_back(s.name);
    return out;
}

// An inactive root: components added below it wait for `set_active(true)` to run their
// creation hooks, so their fields (body types, collider sizes, references) can be set first.
// On an active object a physics component is built inside the add, from its default fields.
inline GameObject& staged(Scene& scene, const std::string& name) {
    GameObject& o = scene.create_object(name);
    o.set_active(false);
    return o;
}

}  // namespace fighters_test

}  // namespace ragbrawl
