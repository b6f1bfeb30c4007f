/*
 * Holds the copy, read and write operations for each kind of described field, as tables of three
 * function pointers. A caller reaches a table through a Field's type, and the operation casts the
 * field's untyped address back to the real one. Plain values are finished on the spot. References
 * are redirected through RefRemap when copied, queued as RefRequests when read, and turned into
 * text by RefNames when written. Queued requests hold raw addresses, so the fields and lists they
 * point into must not move or be resized until they are resolved.
 */
#include "platform/core/describe.hpp"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/json_values.hpp"

namespace ragbrawl {

using json = nlohmann::json;
using ojson = nlohmann::ordered_json;

// The map is keyed by slot index alone, so a handle that no longer resolves is left as it is
// instead of being matched by its index.
void RefRemap::apply(ObjRef& r) const {
    if (!r.get()) return;
    if (auto it = objects->find(r.id().index); it != objects->end()) r = ObjRef(copy_scene, it->second);
}

void RefRemap::apply(RefBase& r) const {
    if (!r.get_base()) return;
    if (auto it = components->find(r.id.index); it != components->end()) {
        r.scene = copy_scene;
        r.id = it->second;
    }
}

namespace {

// Unchecked: T must be the type whose address the collector stored. For component references that
// is RefBase, not Ref<T>, since a void pointer carries no base-class adjustment.
template <class T>
T& at(const Field& f) {
    return *static_cast<T*>(f.ptr);
}

// Plain values: copied as they are, read and written by one conversion each.
template <class T>
void copy_value(const Field& from, const Field& to, const RefRemap&) {
    at<T>(to) = at<T>(from);
}

// Read is a template argument, so each instance is a plain function that fits the table. It runs
// before the assignment, so a value it rejects by throwing leaves the field unchanged.
template <class T, T (*Read)(const json&)>
void read_value(const Field& to, const json& v, std::vector<RefRequest>&) {
    at<T>(to) = Read(v);
}

// Fixes the second argument, giving the one-parameter form that read_value takes.
Vec3 read_position(const json& v) { return read_vec3(v, 0); }

ojson write_bool(const Field& f, const RefNames&) { return at<bool>(f); }
ojson write_int32(const Field& f, const RefNames&) { return at<std::int32_t>(f); }
ojson write_float(const Field& f, const RefNames&) { return number_value(at<float>(f)); }
ojson write_string(const Field& f, const RefNames&) { return text_value(at<std::string>(f)); }
ojson write_vec2(const Field& f, const RefNames&) {
    const Vec2 v = at<Vec2>(f);
    return vector_value({v.x, v.y});
}
ojson write_vec3(const Field& f, const RefNames&) {
    const Vec3 v = at<Vec3>(f);
    return vector_value({v.x, v.y, v.z});
}
ojson write_color(const Field& f, const RefNames&) {
    const Color c = at<Color>(f);
    return vector_value({c.r, c.g, c.b, c.a});
}
ojson write_color32(const Field& f, const RefNames&) {
    const Color32 c = at<Color32>(f);
    return ojson::array({c.r, c.g, c.b, c.a});
}

// Choices: an int, named in scene data.
void read_choice_field(const Field& to, const json& v, std::vector<RefRequest>&) {
    at<int>(to) = read_choice(v, to.choices());
}
// With three names, 1 is written as the second name, while 3 or -1 goes out as the bare number, so
// an out-of-range value still shows in the dump.
ojson write_choice(const Field& f, const RefNames&) {
    const int v = at<int>(f);
    if (v >= 0 && static_cast<std::size_t>(v) < f.choices().size())
        return std::string(f.choices()[static_cast<std::size_t>(v)]);
    return v;
}

// References: a path each, resolved by the loader once every object exists; "" or null is none.
void request_object(ObjRef& ref, const json& v, int element, std::vector<RefRequest>& refs) {
    std::string path = read_ref_path(v);
    if (!path.empty()) refs.push_back({&ref, nullptr, nullptr, std::move(path), element});
}
// The request keeps a pointer to the target, so it has to outlive the load; the collector passes
// static constants.
void request_component(RefBase& ref, const RefTarget& target, const json& v, int element,
                       std::vector<RefRequest>& refs) {
    std::string path = read_ref_path(v);
    if (!path.empty()) refs.push_back({nullptr, &ref, &target, std::move(path), element});
}
// Every element is checked before the list changes.
void check_ref_list(const json& v) {
    expect_list(v, "references");
    // The results are dropped; this pass runs only so that a bad path throws early.
    for (std::size_t i = 0; i < v.size(); ++i) read_element(v, i, read_ref_path);
}

// Copy first, then redirect: if the map sends slot 7 to slot 42, a handle to 7 ends up at 42, and
// one to an unmapped slot 9 stays as copied.
void copy_object_ref(const Field& from, const Field& to, const RefRemap& remap) {
    ObjRef& r = at<ObjRef>(to);
    r = at<ObjRef>(from);
    remap.apply(r);
}
void read_object_ref(const Field& to, const json& v, std::vector<RefRequest>& refs) {
    ObjRef& r = at<ObjRef>(to);
    // Emptied first, because an empty path queues no request and the old reference would otherwise
    // survive.
    r = ObjRef();
    request_object(r, v, -1, refs);
}
ojson write_object_ref(const Field& f, const RefNames& names) { return names.object_text(at<ObjRef>(f)); }

void copy_component_ref(const Field& from, const Field& to, const RefRemap& remap) {
    RefBase& r = at<RefBase>(to);
    r = at<RefBase>(from);
    remap.apply(r);
}
void read_component_ref(const Field& to, const json& v, std::vector<RefRequest>& refs) {
    RefBase& r = at<RefBase>(to);
    r = RefBase();
    request_component(r, to.ref_target(), v, -1, refs);
}
ojson write_component_ref(const Field& f, const RefNames& names) { return names.component_text(at<RefBase>(f)); }

void copy_object_refs(const Field& from, const Field& to, const RefRemap& remap) {
    auto& list = at<std::vector<ObjRef>>(to);
    list = at<std::vector<ObjRef>>(from);
    for (ObjRef& r : list) remap.apply(r);
}
void read_object_refs(const Field& to, const json& v, std::vector<RefRequest>& refs) {
    check_ref_list(v);
    auto& list = at<std::vector<ObjRef>>(to);
    // Sized in full before any address is taken: growing the list inside the loop could move its
    // elements and leave earlier requests pointing at freed memory.
    list.assign(v.size(), ObjRef());
    for (std::size_t i = 0; i < v.size(); ++i) request_object(list[i], v[i], static_cast<int>(i), refs);
}
ojson write_object_refs(const Field& f, const RefNames& names) {
    ojson a = ojson::array();
    for (const ObjRef& r : at<std::vector<ObjRef>>(f)) a.push_back(names.object_text(r));
    return a;
}

// One accessor serves both lists, since both fields belong to the same class and so share the
// element type.
void copy_component_refs(const Field& from, const Field& to, const RefRemap& remap) {
    const RefListAccess& list = from.ref_list();
    const std::size_t n = list.size(from.ptr);
    list.resize(to.ptr, n);
    for (std::size_t k = 0; k < n; ++k) {
        RefBase& r = *list.at(to.ptr, k);
        r = *list.at(from.ptr, k);
        remap.apply(r);
    }
}
void read_component_refs(const Field& to, const json& v, std::vector<RefRequest>& refs) {
    check_ref_list(v);
    const RefListAccess& list = to.ref_list();
    // Shrinking to zero first makes every element new and empty. With a single resize, a list of
    // three read from two entries, the first null, would keep its old first reference.
    list.resize(to.ptr, 0);
    list.resize(to.ptr, v.size());
    for (std::size_t i = 0; i < v.size(); ++i)
        request_component(*list.at(to.ptr, i), list.target, v[i], static_cast<int>(i), refs);
}
ojson write_component_refs(const Field& f, const RefNames& names) {
    ojson a = ojson::array();
    const RefListAccess& list = f.ref_list();
    const std::size_t n = list.size(f.ptr);
    for (std::size_t i = 0; i < n; ++i) a.push_back(names.component_text(*list.at(f.ptr, i)));
    return a;
}

// Lists of plain values.
void read_strings(const Field& to, const json& v, std::vector<RefRequest>&) {
    expect_list(v, "strings");
    // Built aside and moved in at the end, so a bad second element does not leave the field
    // holding half a list.
    std::vector<std::string> out;
    for (std::size_t i = 0; i < v.size(); ++i) out.push_back(read_element(v, i, read_string));
    at<std::vector<std::string>>(to) = std::move(out);
}
ojson write_strings(const Field& f, const RefNames&) {
    ojson a = ojson::array();
    for (const std::string& t : at<std::vector<std::string>>(f)) a.push_back(text_value(t));
    return a;
}

void read_floats(const Field& to, const json& v, std::vector<RefRequest>&) {
    expect_list(v, "numbers");
    std::vector<float> out;
    for (std::size_t i = 0; i < v.size(); ++i) out.push_back(read_element(v, i, read_float));
    at<std::vector<float>>(to) = std::move(out);
}
ojson write_floats(const Field& f, const RefNames&) {
    ojson a = ojson::array();
    for (float x : at<std::vector<float>>(f)) a.push_back(number_value(x));
    return a;
}

}  // namespace

namespace field_types {
// Each initializer follows the member order copy, read, write. The header's extern declarations
// give these constants external linkage; a const at namespace scope would otherwise be private to
// this file.
const FieldType kBool{copy_value<bool>, read_value<bool, read_bool>, write_bool};
const FieldType kInt32{copy_value<std::int32_t>, read_value<std::int32_t, read_int32>, write_int32};
const FieldType kFloat{copy_value<float>, read_value<float, read_float>, write_float};
const FieldType kString{copy_value<std::string>, read_value<std::string, read_string>, write_string};
const FieldType kVec2{copy_value<Vec2>, read_value<Vec2, read_vec2>, write_vec2};
const FieldType kVec3{copy_value<Vec3>, read_value<Vec3, read_position>, write_vec3};
const FieldType kColor{copy_value<Color>, read_value<Color, read_color>, write_color};
const FieldType kColor32{copy_value<Color32>, read_value<Color32, read_color32>, write_color32};
const FieldType kChoice{copy_value<int>, read_choice_field, write_choice};
// The four reference kinds need copy functions of their own: copy_value ignores the remap, which
// would leave a copy's references pointing into the template.
const FieldType kObjectRef{copy_object_ref, read_object_ref, write_object_ref};
const FieldType kComponentRef{copy_component_ref, read_component_ref, write_component_ref};
const FieldType kObjectRefList{copy_object_refs, read_object_refs, write_object_refs};
const FieldType kComponentRefList{copy_component_refs, read_component_refs, write_component_refs};
// Holds no handles, so assigning the whole vector is a complete copy.
const FieldType kStringList{copy_value<std::vector<std::string>>, read_strings, write_strings};
const FieldType kFloatList{copy_value<std::vector<float>>, read_floats, write_floats};
}  // namespace field_types

}  // namespace ragbrawl
