#include "platform/core/scene_dump.hpp"

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/core/json_values.hpp"
#include "platform/core/runtime.hpp"

namespace ragbrawl {

namespace {

using ojson = nlohmann::ordered_json;

// One path per object of the dump. Copies of a template share its name, so among siblings of
// the same name the first keeps it and the later ones, in sibling order, become "name#2",
// "name#3", ...; an index that a sibling's own name already spells is skipped. References in
// fields are written by the same paths.
class DumpPaths final : public RefNames {
public:
    explicit DumpPaths(const Scene& scene) {
        // Breadth-first without recursion: scenes built in code may nest deeply.
        const std::vector<GameObject*> roots = scene.roots();
        name_siblings(roots, nullptr);
        std::vector<const GameObject*> queue(roots.begin(), roots.end());
        for (std::size_t i = 0; i < queue.size(); ++i) {
            const std::vector<GameObject*> children = queue[i]->children();
            name_siblings(children, queue[i]);
            queue.insert(queue.end(), children.begin(), children.end());
        }
    }
    std::string of(const GameObject& o) const {
        const auto it = paths_.find(&o);
        return it != paths_.end() ? it->second : o.path();
    }

    ojson object_text(const ObjRef& r) const override {
        const GameObject* o = r.get();
        return o ? text_value(of(*o)) : ojson(nullptr);
    }
    ojson component_text(const RefBase& r) const override {
        const Component* c = r.get_base();
        return c ? text_value(of(c->object()) + ":" + c->type().name) : ojson(nullptr);
    }

private:
    void name_siblings(const std::vector<GameObject*>& siblings, const GameObject* parent) {
        const std::string prefix = parent ? paths_.at(parent) + "/" : std::string();
        std::unordered_set<std::string> taken;
        for (const GameObject* s : siblings) taken.insert(s->name());
        std::unordered_set<std::string_view> named;
        std::unordered_map<std::string_view, int> next_index;
        for (const GameObject* s : siblings) {
            const std::string& name = s->name();
            std::string segment = name;
            if (!named.insert(name).second) {
                int& n = next_index.try_emplace(name, 2).first->second;
                do segment = name + "#" + std::to_string(n++);
                while (taken.contains(segment));
                taken.insert(segment);
            }
            paths_.emplace(s, prefix + segment);
        }
    }

    std::unordered_map<const GameObject*, std::string> paths_;
};

ojson object_out(const Scene& scene, const GameObject& o, const DumpPaths& paths) {
    ojson out = ojson::object();
    out["path"] = text_value(paths.of(o));
    out["active"] = o.active();
    const Vec3 p = o.position();
    out["position"] = vector_value({p.x, p.y, p.z});
    ojson comps = ojson::array();
    for (SlotId id : o.component_ids()) {
        Component* c = scene.component_at(id);
        if (!c) continue;
        ojson entry = ojson::object();
        entry["type"] = c->type().name;
        for (const Field& f : c->type().fields_of(*c)) entry[f.name] = f.type->write(f, paths);
        comps.push_back(std::move(entry));
    }
    out["components"] = std::move(comps);
    return out;
}

}  // namespace

nlohmann::ordered_json dump_scene(const Scene& scene) {
    ojson out = ojson::object();
    out["scene"] = text_value(scene.name());
    const DumpPaths paths(scene);
    ojson objects = ojson::array();
    // Pre-order from the roots without recursion: scenes built in code may nest deeply.
    std::vector<const GameObject*> stack;
    const std::vector<GameObject*> roots = scene.roots();
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back(*it);
    while (!stack.empty()) {
        const GameObject* o = stack.back();
        stack.pop_back();
        objects.push_back(object_out(scene, *o, paths));
        const std::vector<GameObject*> children = o->children();
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
    }
    out["objects"] = std::move(objects);
    return out;
}

}  // namespace ragbrawl
