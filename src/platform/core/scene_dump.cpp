#include "platform/core/scene_dump.hpp"

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/json_values.hpp"
#include "platform/core/runtime.hpp"

namespace {

using ojson = nlohmann::ordered_json;

ojson object_ref_out(const ObjRef& r) {
    const GameObject* o = r.get();
    return o ? text_value(o->path()) : ojson(nullptr);
}

ojson component_ref_out(const RefBase& r) {
    const Component* c = r.get_base();
    return c ? text_value(c->object().path() + ":" + c->type().name) : ojson(nullptr);
}

ojson field_out(const FieldSlot& s) {
    switch (s.kind) {
        case FieldKind::Bool: return *static_cast<const bool*>(s.ptr);
        case FieldKind::Int: return *static_cast<const std::int32_t*>(s.ptr);
        case FieldKind::Float: return number_value(*static_cast<const float*>(s.ptr));
        case FieldKind::String: return text_value(*static_cast<const std::string*>(s.ptr));
        case FieldKind::Vec2: {
            const Vec2 v = *static_cast<const Vec2*>(s.ptr);
            return vector_value({v.x, v.y});
        }
        case FieldKind::Vec3: {
            const Vec3 v = *static_cast<const Vec3*>(s.ptr);
            return vector_value({v.x, v.y, v.z});
        }
        case FieldKind::Color: {
            const Color c = *static_cast<const Color*>(s.ptr);
            return vector_value({c.r, c.g, c.b, c.a});
        }
        case FieldKind::Color32: {
            const Color32 c = *static_cast<const Color32*>(s.ptr);
            return ojson::array({c.r, c.g, c.b, c.a});
        }
        case FieldKind::Enum: {
            const int v = *static_cast<const int*>(s.ptr);
            if (v >= 0 && static_cast<std::size_t>(v) < s.enum_names->size())
                return std::string((*s.enum_names)[static_cast<std::size_t>(v)]);
            return v;
        }
        case FieldKind::ObjRef: return object_ref_out(*static_cast<const ObjRef*>(s.ptr));
        case FieldKind::CompRef: return component_ref_out(*static_cast<const RefBase*>(s.ptr));
        case FieldKind::ObjRefList: {
            ojson a = ojson::array();
            for (const ObjRef& r : *static_cast<const std::vector<ObjRef>*>(s.ptr)) a.push_back(object_ref_out(r));
            return a;
        }
        case FieldKind::CompRefList: {
            ojson a = ojson::array();
            const std::size_t n = s.list_size(s.ptr);
            for (std::size_t i = 0; i < n; ++i) a.push_back(component_ref_out(*s.list_at(s.ptr, i)));
            return a;
        }
        case FieldKind::StringList: {
            ojson a = ojson::array();
            for (const std::string& t : *static_cast<const std::vector<std::string>*>(s.ptr)) a.push_back(text_value(t));
            return a;
        }
        case FieldKind::FloatList: {
            ojson a = ojson::array();
            for (float f : *static_cast<const std::vector<float>*>(s.ptr)) a.push_back(number_value(f));
            return a;
        }
    }
    return nullptr;
}

ojson object_out(const Scene& scene, const GameObject& o) {
    ojson out = ojson::object();
    out["path"] = text_value(o.path());
    out["active"] = o.active();
    const Vec3 p = o.position();
    out["position"] = vector_value({p.x, p.y, p.z});
    ojson comps = ojson::array();
    for (SlotId id : o.component_ids()) {
        Component* c = scene.component_at(id);
        if (!c) continue;
        ojson entry = ojson::object();
        entry["type"] = c->type().name;
        for (const FieldSlot& s : c->type().fields_of(*c)) entry[s.name] = field_out(s);
        comps.push_back(std::move(entry));
    }
    out["components"] = std::move(comps);
    return out;
}

}  // namespace

nlohmann::ordered_json dump_scene(const Scene& scene) {
    ojson out = ojson::object();
    out["scene"] = text_value(scene.name());
    ojson objects = ojson::array();
    // Pre-order from the roots without recursion: scenes built in code may nest deeply.
    std::vector<const GameObject*> stack;
    const std::vector<GameObject*> roots = scene.roots();
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back(*it);
    while (!stack.empty()) {
        const GameObject* o = stack.back();
        stack.pop_back();
        objects.push_back(object_out(scene, *o));
        const std::vector<GameObject*> children = o->children();
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
    }
    out["objects"] = std::move(objects);
    return out;
}
