#include "platform/core/scene_dump.hpp"

#include <string>
#include <vector>

#include "platform/core/json_values.hpp"
#include "platform/core/runtime.hpp"

namespace ragbrawl {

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

const RefNames kRefNames{object_ref_out, component_ref_out};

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
        for (const Field& f : c->type().fields_of(*c)) entry[f.name] = f.type->write(f, kRefNames);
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

}  // namespace ragbrawl
