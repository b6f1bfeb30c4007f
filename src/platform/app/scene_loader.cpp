/*
 * Builds a live Scene from JSON in two stages. Expansion turns the scene's objects and prefab
 * instances into ObjDef trees, whose values still point into the parsed JSON; building then
 * creates game objects and components from those trees and queues their references. Once all
 * objects exist, the references are resolved, the physics settings applied and the components
 * validated, in that order. With a SceneFileCache, parsed documents and the scene file's expansion
 * are kept, so a later load of that file can start at building. Input errors leave as SceneError,
 * naming the file and, where there is one, the object.
 */
#include "platform/app/scene_loader.hpp"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/app/app.hpp"
#include "platform/core/json_values.hpp"
#include "platform/core/runtime.hpp"
#include "platform/services/physics.hpp"

namespace ragbrawl {

namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------------
// Parsed definitions, before anything is built. Values keep the document they were written in:
// messages name that file, and relative references start from that document's root.

struct Value {
    // Borrowed from the parsed JSON, which must outlive every definition that points into it.
    const json* v = nullptr;
    // Index into the load's list of documents; 0 is the scene file itself.
    int doc = 0;
};

// One component as written, with its fields still unread. Field names are checked only in
// add_component, where the class's field list is at hand.
struct CompDef {
    std::string type;
    int doc = 0;
    std::vector<std::pair<std::string, Value>> fields;  // overrides replace in place

    // Replaces the whole Value, document included: a prefab's "mass" overridden by the scene keeps
    // its place in the list, but messages about it then name the scene file.
    void set(const std::string& field, Value value) {
        for (auto& f : fields)
            if (f.first == field) {
                f.second = value;
                return;
            }
        fields.emplace_back(field, value);
    }
};

// One object after expansion. An unset optional means the key was written nowhere, and build then
// leaves the new object's default alone.
struct ObjDef {
    int doc = 0;
    std::optional<Value> name, tag, layer, active, position, rotation, scale;
    std::vector<CompDef> comps;
    // Held by pointer so that a definition keeps its address while the list grows; Document::root
    // may point at one of them.
    std::vector<std::unique_ptr<ObjDef>> children;
    // Set by build and read when references resolve. A kept expansion is built again on later
    // loads, which overwrites this with the new scene's object first.
    GameObject* built = nullptr;

    // Names are validated only in build, so during expansion one may be missing or not a string;
    // both give null and simply match no path.
    const std::string* name_text() const {
        return name && name->v->is_string() ? &name->v->get_ref<const std::string&>() : nullptr;
    }
};

// The scene file, or one prefab instance (its references are relative to the instance's root).
struct Document {
    std::string file;
    const ObjDef* root = nullptr;  // null: the scene file; relative paths start at the scene roots
};

// A reference waiting for all objects to exist. `doc` picks the object its relative path starts
// from, and `where` is the finished message prefix, since the field's context is gone by then.
struct PendingRef {
    RefRequest request;
    int doc = 0;
    std::string where;
};

// Ties a built component to its definition, so that a failed validation can name the file it was
// written in.
struct LoadedComponent {
    Component* comp = nullptr;
    const CompDef* def = nullptr;
};

constexpr std::string_view kObjectKeys[] = {"name",  "tag",        "layer",    "active", "position", "rotation",
                                            "scale", "components", "children", "prefab", "overrides"};
// The keys an override may replace on an object. A key added here also needs its own branch in the
// slot selection of apply_overrides, whose last case is scale.
constexpr std::string_view kOverridableKeys[] = {"tag", "layer", "active", "position", "rotation", "scale"};

template <std::size_t N>
bool one_of(std::string_view key, const std::string_view (&keys)[N]) {
    return std::find(std::begin(keys), std::end(keys), key) != std::end(keys);
}

// An empty parent adds no slash: "" and "Arena" give "Arena", then "Arena" and "Door" give
// "Arena/Door".
std::string join_path(const std::string& parent, const std::string& name) {
    return parent.empty() ? name : parent + "/" + name;
}

}  // namespace

// The result of expanding one scene file. The two lists belong together, because the definitions
// hold indexes into `documents`; their values also point into JSON owned by the same cache.
struct SceneFileCache::Expansion {
    std::vector<Document> documents;
    std::vector<std::unique_ptr<ObjDef>> defs;
};

namespace {

// Does one load and is then thrown away: the documents, pending references and body count it
// gathers belong to a single run.
class Loader {
public:
    // `reuse`: the root is the cached document of source.file, so its expansion may be kept.
    Loader(App& app, const SceneSource& source, bool reuse = false)
        : app_(app),
          source_(source),
          label_(source.file.empty() ? std::string("<scene text>") : source.file.string()),
          reuse_(reuse && source.files) {}

    // The parsed JSON is a temporary that lives until the inner run returns, which is long enough
    // because nothing built from text is kept as an expansion.
    std::unique_ptr<Scene> run(const std::string& text) { return run(parse(text, label_)); }

    std::unique_ptr<Scene> run(const json& root) {
        // The scene file has to be document 0, since the top-level objects are expanded with that
        // index. Its root stays null, which resolve reads as "start at the scene roots".
        documents_.push_back({label_, nullptr});
        if (!root.is_object()) fail(label_ + ": expected a JSON object with \"objects\", got " + show_value(root));
        for (const auto& [key, value] : root.items())
            if (key != "objects" && key != "physics") fail(label_ + ": unknown top-level key " + in_quotes(key));

        // Read on each load, also when the expansion is reused, because the settings are not part
        // of it. Mistakes here are reported before any object is made.
        PhysicsSettings physics = read_physics(root);

        // Owns the definitions when nothing is cached, and so has to live until references and
        // validation are done with them.
        std::vector<std::unique_ptr<ObjDef>> own_defs;
        std::vector<std::unique_ptr<ObjDef>>* defs = &own_defs;
        // The prefab folder is part of the key, because the same scene file expands differently
        // against another folder.
        const std::string key = label_ + '\n' + source_.prefab_dir.string();
        if (SceneFileCache::Expansion* kept = reuse_ ? source_.files->find_expansion(key) : nullptr) {
            docs_ = &kept->documents;
            defs = &kept->defs;
        } else {
            // A scene without "objects" is valid and comes out empty.
            if (auto it = root.find("objects"); it != root.end()) {
                if (!it->is_array()) fail(label_ + ": \"objects\": expected an array, got " + show_value(*it));
                std::vector<std::string> chain;
                for (std::size_t i = 0; i < it->size(); ++i)
                    own_defs.push_back(expand((*it)[i], 0, child_label("", (*it)[i], i), 1, chain));
            }
            // Reached only if the whole expansion succeeded: a failure throws earlier, so a
            // half-expanded scene is never kept.
            if (reuse_) {
                auto fresh = std::make_unique<SceneFileCache::Expansion>();
                fresh->documents = std::move(documents_);
                fresh->defs = std::move(own_defs);
                SceneFileCache::Expansion& now = source_.files->keep_expansion(key, std::move(fresh));
                // documents_ has just been moved from, so lookups by index must go to the kept
                // list from here on.
                docs_ = &now.documents;
                defs = &now.defs;
            }
        }

        // Without a given name the scene is called after its file: "levels/arena.json" becomes
        // "arena".
        const std::string scene_name = !source_.name.empty() ? source_.name : source_.file.stem().string();
        // The local unique_ptr owns the scene until it is returned, so an exception in any later
        // step destroys the partly built scene.
        std::unique_ptr<Scene> scene = app_.make_empty_scene(scene_name, source_.build_index);
        scene_ = scene.get();
        scene->begin_loading();
        // All trees are built before the first reference is resolved, so a reference may point to
        // an object that comes later in the file.
        for (auto& d : *defs) build(*d, nullptr, "");
        for (const PendingRef& p : pending_) resolve(p);

        // Settings the file leaves out are not touched, so the new scene keeps its own values for
        // them.
        if (physics.gravity) physics_of(*scene).set_gravity(*physics.gravity);
        for (auto [a, b] : physics.ignore_layers) physics_of(*scene).set_layer_collision(a, b, false);
        if (physics.continuous) physics_of(*scene).set_continuous(*physics.continuous);

        // Comes after resolving, so that validate can look at references as well as plain values.
        for (const LoadedComponent& c : loaded_) {
            std::string error;
            if (!c.comp->validate(error))
                fail(file(c.def->doc) + ": object " + in_quotes(c.comp->object().path()) + ", component " +
                     c.def->type + ": " + (error.empty() ? "invalid settings" : error));
        }
        scene->finish_loading();
        scene_ = nullptr;
        return scene;
    }

private:
    struct PhysicsSettings {
        std::optional<Vec2> gravity;
        std::vector<std::pair<int, int>> ignore_layers;
        std::optional<bool> continuous;
    };

    // Marked noreturn so that functions with a result, such as parse, can end in it without a
    // return.
    [[noreturn]] static void fail(const std::string& message) { throw SceneError(message); }

    static json parse(const std::string& text, const std::string& label) {
        try {
            return parse_json(text);
        } catch (const ValueError& e) {
            fail(label + ": " + e.what);
        }
    }

    const std::string& file(int doc) const { return (*docs_)[static_cast<std::size_t>(doc)].file; }

    // Runs a conversion; a failure becomes a SceneError prefixed with what `where` returns.
    // Messages are put together only when something fails: a scene reads thousands of values.
    template <class Where, class F>
    static auto convert(const Where& where, F&& f) {
        // Only ValueError gets the prefix. `where` is a callable and runs in the handler alone, so
        // a successful read builds no text.
        try {
            return f();
        } catch (const ValueError& e) {
            fail(where() + ": " + e.what);
        }
    }

    // "<file>: object \"<label>\"", for the messages about one object definition.
    struct ObjectAt {
        // Borrows the loader and the label, so it must not outlive the expand call that made it.
        const Loader* loader;
        int doc;
        const std::string* label;
        std::string operator()() const { return loader->file(doc) + ": object " + in_quotes(*label); }
    };

    // Collects the settings without applying them, as there is no scene yet. No "physics" key
    // leaves all of them unset.
    PhysicsSettings read_physics(const json& root) {
        PhysicsSettings out;
        auto it = root.find("physics");
        if (it == root.end()) return out;
        const std::string where = label_ + ": \"physics\"";
        if (!it->is_object()) fail(where + ": expected an object, got " + show_value(*it));
        for (const auto& item : it->items()) {  // named, not bound: lambdas below capture them
            const std::string& key = item.key();
            const json& value = item.value();
            const std::string at = where + ", key " + in_quotes(key);
            if (key == "gravity") {
                out.gravity = convert([&]() -> const std::string& { return at; }, [&] { return read_vec2(value); });
            } else if (key == "continuous") {
                out.continuous = convert([&]() -> const std::string& { return at; }, [&] { return read_bool(value); });
            } else if (key == "ignore_layers") {
                convert([&]() -> const std::string& { return at; },
                        [&] {
                            expect_list(value, "[a, b] layer pairs");
                            for (std::size_t i = 0; i < value.size(); ++i) {
                                const json& pair = value[i];
                                // The inner handler adds which pair is wrong, and convert then
                                // puts the file and key in front. For [[0, 1], [2, 40]] the
                                // message speaks of pair 1, because 40 is above 31.
                                try {
                                    expect_array(pair, 2, 2, "[a, b] with layers 0..31");
                                    out.ignore_layers.emplace_back(
                                        static_cast<int>(read_element(
                                            pair, 0, [](const json& v) { return read_integer(v, 0, 31); })),
                                        static_cast<int>(read_element(
                                            pair, 1, [](const json& v) { return read_integer(v, 0, 31); })));
                                } catch (const ValueError& e) {
                                    bad_value("pair " + std::to_string(i) + ": " + e.what);
                                }
                            }
                            return 0;
                        });
            } else {
                fail(where + ": unknown key " + in_quotes(key));
            }
        }
        return out;
    }

    // -- expansion: JSON objects and prefab instances into definitions

    static std::string child_label(const std::string& parent, const json& j, std::size_t index) {
        // Expansion needs a label before names are validated, so an object without a usable name
        // goes by its index: the third child of "Arena" is "Arena/#2".
        if (j.is_object())
            if (auto it = j.find("name"); it != j.end() && it->is_string())
                return join_path(parent, it->get<std::string>());
        return join_path(parent, "#" + std::to_string(index));
    }

    // Turns one JSON object into a definition, recursing into its children. `label` serves
    // messages only, `depth` is 1 for the scene's top-level objects, and `chain` holds the prefabs
    // currently being opened, outermost first.
    std::unique_ptr<ObjDef> expand(const json& j, int doc, const std::string& label, int depth,
                                   std::vector<std::string>& chain) {
        const ObjectAt where{this, doc, &label};
        if (!j.is_object()) fail(where() + ": expected an object definition, got " + show_value(j));
        // Bounds this recursion and, with it, that of build, which walks the same tree.
        if (depth > kMaxSceneObjectDepth)
            fail(where() + ": objects nested deeper than " + std::to_string(kMaxSceneObjectDepth) + " levels");
        for (const auto& [key, value] : j.items())
            if (!one_of(key, kObjectKeys)) fail(where() + ": unknown key " + in_quotes(key));

        std::unique_ptr<ObjDef> def;
        const auto prefab = j.find("prefab");
        if (prefab != j.end()) {
            // The prefab's definition is the starting point, and this object's own keys are laid
            // over it below.
            def = expand_prefab(*prefab, where, label, depth, chain);
        } else {
            def = std::make_unique<ObjDef>();
            // Only a plain object gets this document. A prefab instance keeps the prefab's as its
            // own, while each value written on the instance carries the instance's file.
            def->doc = doc;
            if (j.find("overrides") != j.end()) fail(where() + ": \"overrides\" needs a \"prefab\"");
        }

        // Fills a slot only if the key is present, so an instance that gives just "position" keeps
        // the prefab's rotation, scale and the rest.
        auto take = [&](const char* key, std::optional<Value>& slot) {
            if (auto it = j.find(key); it != j.end()) slot = Value{&*it, doc};
        };
        take("name", def->name);
        take("tag", def->tag);
        take("layer", def->layer);
        take("active", def->active);
        take("position", def->position);
        take("rotation", def->rotation);
        take("scale", def->scale);

        if (auto it = j.find("components"); it != j.end()) {
            if (!it->is_array()) fail(where() + ": \"components\": expected an array, got " + show_value(*it));
            // Appends: components written on a prefab instance come after the prefab's own and do
            // not replace them. The children below are added in the same way.
            for (std::size_t i = 0; i < it->size(); ++i) def->comps.push_back(read_component((*it)[i], doc, where, i));
        }
        if (auto it = j.find("children"); it != j.end()) {
            if (!it->is_array()) fail(where() + ": \"children\": expected an array, got " + show_value(*it));
            for (std::size_t i = 0; i < it->size(); ++i)
                def->children.push_back(expand((*it)[i], doc, child_label(label, (*it)[i], i), depth + 1, chain));
        }
        // Overrides come last, so their paths can also reach children the instance has just added.
        // They win over the instance's own keys too: a position under "." replaces the one written
        // beside "prefab".
        if (prefab != j.end())
            if (auto it = j.find("overrides"); it != j.end()) apply_overrides(*def, *it, doc, where);
        return def;
    }

    // Checks the shape and class of a component and notes its fields as pointers, without reading
    // their values.
    CompDef read_component(const json& c, int doc, const ObjectAt& where, std::size_t index) {
        auto at = [&] { return where() + ", component " + std::to_string(index); };
        if (!c.is_object()) fail(at() + ": expected an object with \"type\", got " + show_value(c));
        auto type = c.find("type");
        if (type == c.end()) fail(at() + ": missing \"type\"");
        if (!type->is_string()) fail(at() + ": \"type\": expected a class name, got " + show_value(*type));
        CompDef def;
        def.type = type->get<std::string>();
        def.doc = doc;
        if (!app_.registry().find(def.type)) fail(where() + ": unknown component " + in_quotes(def.type));
        // Counted before anything is built, so a prefab copied over and over costs nothing.
        if (def.type == RigidBody2D::kTypeName && ++bodies_ > kMaxSceneBodies)
            fail(label_ + ": more than " + std::to_string(kMaxSceneBodies) +
                 " bodies (RigidBody2D, prefab copies included; " + "the one past the limit is in " + where() + ")");
        for (const auto& [key, value] : c.items())
            if (key != "type") def.fields.emplace_back(key, Value{&value, doc});
        return def;
    }

    std::unique_ptr<ObjDef> expand_prefab(const json& name_value, const ObjectAt& where, const std::string& label,
                                          int depth, std::vector<std::string>& chain) {
        if (!name_value.is_string() || name_value.get_ref<const std::string&>().empty())
            fail(where() + ": \"prefab\": expected a prefab name, got " + show_value(name_value));
        const std::string& name = name_value.get_ref<const std::string&>();
        // Shows the way into the failing prefab, such as "squad -> grunt -> squad".
        auto chain_text = [&] {
            std::string s;
            for (const std::string& c : chain) s += c + " -> ";
            return s + name;
        };
        // Looks only at prefabs that are still open, so using the same prefab twice side by side
        // is fine, while one that contains itself is refused.
        if (std::find(chain.begin(), chain.end(), name) != chain.end())
            fail(where() + ": prefab cycle: " + chain_text());
        if (chain.size() >= static_cast<std::size_t>(kMaxPrefabNesting))
            fail(where() + ": prefabs nested deeper than " + std::to_string(kMaxPrefabNesting) + ": " + chain_text());

        // Binds into an entry of prefabs_. Nested prefabs may add entries during the expand below,
        // but a std::map does not move existing ones.
        const auto& [prefab_file, object] = prefab_object(name, where);
        // Each instance gets a document of its own, even for a prefab used before, because its
        // relative references start at that instance's root.
        const int doc = static_cast<int>(documents_.size());
        documents_.push_back({prefab_file, nullptr});
        chain.push_back(name);
        // Label and depth are passed on unchanged: the prefab's root object takes the place of the
        // instance and does not sit one level below it.
        std::unique_ptr<ObjDef> def = expand(*object, doc, label, depth, chain);
        chain.pop_back();
        // Found again by index, because nested prefabs push to documents_ and may have moved its
        // elements.
        documents_[static_cast<std::size_t>(doc)].root = def.get();
        return def;
    }

    // The "object" of a prefab file, parsed once per load.
    const std::pair<std::string, const json*>& prefab_object(const std::string& name, const ObjectAt& where) {
        if (auto it = prefabs_.find(name); it != prefabs_.end()) return it->second.entry;
        const fs::path rel(name);
        // Absolute names and names with a ".." part are refused. A name such as "units/grunt" is
        // allowed and reads units/grunt.json under the prefab folder.
        bool escapes = rel.is_absolute();
        for (const fs::path& part : rel)
            if (part == "..") escapes = true;
        if (escapes) fail(where() + ": prefab name " + in_quotes(name) + " must stay inside the prefab folder");
        const fs::path path = source_.prefab_dir / (name + ".json");
        CachedPrefab cached;
        const json* kept = source_.files ? source_.files->find(path) : nullptr;
        if (!kept) {
            std::ifstream in(path, std::ios::binary);
            // The directory test is needed because on some platforms opening a directory as a
            // stream succeeds.
            if (!in || fs::is_directory(path))
                fail(where() + ": prefab " + in_quotes(name) + " not found (no readable file " + path.string() + ")");
            std::ostringstream text;
            text << in.rdbuf();
            json parsed = parse(text.str(), path.string());
            // Either the cache owns the parsed document or this loader does. It must not stay
            // local, because definitions keep pointing into it after this call.
            if (source_.files) {
                kept = &source_.files->keep(path, std::move(parsed));
            } else {
                cached.doc = std::make_unique<json>(std::move(parsed));
                kept = cached.doc.get();
            }
        }
        const json& doc = *kept;
        if (!doc.is_object() || doc.find("object") == doc.end())
            fail(path.string() + ": expected a JSON object with \"object\", got " + show_value(doc));
        for (const auto& [key, value] : doc.items())
            if (key != "object") fail(path.string() + ": unknown top-level key " + in_quotes(key));
        // Indexing a const JSON object requires the key to exist, which the check above has made
        // certain.
        cached.entry = {path.string(), &doc["object"]};
        // Moving `cached` moves the pointer to the document and not the document, so the address
        // in its entry still holds.
        return prefabs_.emplace(name, std::move(cached)).first->second.entry;
    }

    // The counterpart of follow for definitions not yet built: "Body/Arm" steps to the child
    // "Body", then to its child "Arm". An empty path or "." is the root itself, and an empty
    // segment, as in "Body//Arm", finds nothing.
    ObjDef* find_def(ObjDef& root, const std::string& path) {
        ObjDef* cur = &root;
        std::string_view rest = path;
        while (!rest.empty()) {
            const std::size_t slash = rest.find('/');
            const std::string_view part = rest.substr(0, slash);
            rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
            if (part == ".") continue;
            if (part.empty()) return nullptr;
            ObjDef* next = nullptr;
            // With several children of one name the first wins, and those behind it cannot be
            // reached by path.
            for (auto& c : cur->children)
                if (const std::string* n = c->name_text(); n && *n == part) {
                    next = c.get();
                    break;
                }
            if (!next) return nullptr;
            cur = next;
        }
        return cur;
    }

    // Each key is a path from the instance's root, and each body mixes object keys such as
    // "position" with component class names. The values replace what the prefab wrote before
    // anything is built.
    void apply_overrides(ObjDef& root, const json& overrides, int doc, const ObjectAt& where) {
        if (!overrides.is_object())
            fail(where() + ": \"overrides\": expected an object of paths, got " + show_value(overrides));
        for (const auto& entry : overrides.items()) {
            const std::string& path = entry.key();
            const json& body = entry.value();
            const std::string at = where() + ", override " + in_quotes(path);
            ObjDef* target = find_def(root, path);
            if (!target) fail(at + ": no such object in the prefab");
            if (!body.is_object()) fail(at + ": expected an object, got " + show_value(body));
            for (const auto& item : body.items()) {
                const std::string& key = item.key();
                const json& value = item.value();
                if (one_of(key, kOverridableKeys)) {
                    // The last branch needs no test, because one_of has already limited the key to
                    // the six listed.
                    std::optional<Value>* slot = key == "tag"        ? &target->tag
                                                 : key == "layer"    ? &target->layer
                                                 : key == "active"   ? &target->active
                                                 : key == "position" ? &target->position
                                                 : key == "rotation" ? &target->rotation
                                                                     : &target->scale;
                    *slot = Value{&value, doc};
                    continue;
                }
                // What remains of the object keys is its name and structure: "name", "components",
                // "children", "prefab" and "overrides".
                if (one_of(key, kObjectKeys)) fail(at + ": " + in_quotes(key) + " cannot be overridden");
                if (!app_.registry().find(key)) fail(at + ": unknown component " + in_quotes(key));
                if (!value.is_object())
                    fail(at + ", component " + key + ": expected an object of fields, got " + show_value(value));
                // Matches by class name and takes the first, so with two components of one class
                // the override goes to the earlier one.
                auto comp = std::find_if(target->comps.begin(), target->comps.end(),
                                         [&](const CompDef& c) { return c.type == key; });
                if (comp == target->comps.end()) fail(at + ": the prefab object has no component " + key);
                for (const auto& [field, fv] : value.items()) {
                    if (field == "type") fail(at + ", component " + key + ": \"type\" cannot be overridden");
                    // The value carries the overriding file's document, so a relative reference in
                    // an override starts where that file's references start, not at the prefab's
                    // root.
                    comp->set(field, Value{&fv, doc});
                }
            }
        }
    }

    // -- building

    void build(ObjDef& d, GameObject* parent, const std::string& parent_path) {
        auto parent_label = [&] {
            return parent_path.empty() ? std::string("the scene roots") : in_quotes(parent_path);
        };
        // Checked here and not during expansion, because a prefab's root may leave its name to the
        // instance.
        if (!d.name) fail(file(d.doc) + ": an object under " + parent_label() + " has no \"name\"");
        const auto name_at = [&] {
            return file(d.name->doc) + ": an object under " + parent_label() + ", key \"name\"";
        };
        const std::string name = convert(name_at, [&] {
            std::string n = read_string(*d.name->v);
            if (n.empty()) bad_value("an object name cannot be empty");
            // A slash separates the segments of a path, so a name containing one could not be
            // found by references.
            if (n.find('/') != std::string::npos) bad_value("an object name cannot contain '/': " + in_quotes(n));
            return n;
        });
        const std::string path = join_path(parent_path, name);
        // The object is made before its components and children, which need it as their owner and
        // parent.
        GameObject& obj = scene_->create_object(name, parent);
        d.built = &obj;

        // Returns a message builder for one key. It holds `path` by reference, so it is for use
        // within this call only.
        auto at = [&](const Value& v, const char* key) {
            return [this, &path, doc = v.doc, key] {
                return file(doc) + ": object " + in_quotes(path) + ", key " + in_quotes(key);
            };
        };
        if (d.active && !convert(at(*d.active, "active"), [&] { return read_bool(*d.active->v); }))
            obj.set_active(false);
        if (d.tag) obj.set_tag(convert(at(*d.tag, "tag"), [&] { return read_string(*d.tag->v); }));
        if (d.layer)
            obj.set_layer(
                static_cast<int>(convert(at(*d.layer, "layer"), [&] { return read_integer(*d.layer->v, 0, 31); })));
        if (d.position)
            obj.set_local_position(convert(at(*d.position, "position"), [&] { return read_vec3(*d.position->v, 0); }));
        // Files give the angle in degrees and objects hold radians: 90 becomes about 1.571.
        if (d.rotation)
            obj.set_local_rotation(
                mathx::deg_to_rad(convert(at(*d.rotation, "rotation"), [&] { return read_float(*d.rotation->v); })));
        if (d.scale) obj.set_local_scale(convert(at(*d.scale, "scale"), [&] { return read_vec3(*d.scale->v, 1); }));

        // An object's own components are added before its children are built, so creation runs
        // from parent to child.
        for (const CompDef& c : d.comps) add_component(obj, path, c);
        for (auto& child : d.children) build(*child, &obj, path);
    }

    void add_component(GameObject& obj, const std::string& path, const CompDef& c) {
        // Looked up again because the definition stores only the class name, and a reused
        // expansion has not been through read_component in this load.
        const ComponentType* type = app_.registry().find(c.type);
        if (!type) fail(file(c.doc) + ": object " + in_quotes(path) + ": unknown component " + in_quotes(c.type));
        Component& comp = scene_->add_component(obj, *type);
        // Keeps a pointer to the definition, which works because component lists no longer change
        // once expansion is over.
        loaded_.push_back({&comp, &c});
        const std::vector<Field> fields = type->fields_of(comp);
        for (const auto& entry : c.fields) {
            const auto& name = entry.first;
            const auto& value = entry.second;
            auto where = [&] {
                return file(value.doc) + ": object " + in_quotes(path) + ", component " + c.type + ", field " +
                       in_quotes(name);
            };
            auto field = std::find_if(fields.begin(), fields.end(), [&](const Field& f) { return name == f.name; });
            if (field == fields.end())
                fail(where() + ": unknown field (" + c.type + " has " + field_names(fields) + ")");
            // One list serves all fields to spare an allocation for each. It must be emptied
            // before every read, or the previous field's requests would be queued again.
            refs_.clear();
            convert(where, [&] {
                // Plain values go straight into the component; references are only added to refs_
                // as requests.
                field->type->read(*field, *value.v, refs_);
                return 0;
            });
            // References resolve once every object exists.
            for (RefRequest& r : refs_) {
                // A negative element marks a field that is a single reference. For a list, the
                // third entry adds ", element 2" to the message.
                std::string at = r.element < 0 ? where() : where() + ", element " + std::to_string(r.element);
                pending_.push_back({std::move(r), value.doc, std::move(at)});
            }
        }
    }

    static std::string field_names(const std::vector<Field>& fields) {
        if (fields.empty()) return "no fields";
        std::string out;
        for (const Field& f : fields) out += (out.empty() ? "" : ", ") + std::string(f.name);
        return out;
    }

    // -- references

    // Follows "a/b" from `root` (null: the scene roots). "." segments stay put.
    GameObject* follow(GameObject* root, std::string_view path) const {
        // Null stands for the level above the root objects, so an empty path or "." from there
        // returns null: no single object is meant.
        GameObject* cur = root;
        while (!path.empty()) {
            const std::size_t slash = path.find('/');
            const std::string_view part = path.substr(0, slash);
            path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
            if (part == ".") continue;
            if (part.empty()) return nullptr;
            GameObject* next = nullptr;
            if (!cur) {
                // Root objects have no parent to ask, so they are searched by name here, and the
                // first match wins.
                for (GameObject* r : scene_->roots())
                    if (r->name() == part) {
                        next = r;
                        break;
                    }
            } else {
                next = cur->child(part);
            }
            if (!next) return nullptr;
            cur = next;
        }
        return cur;
    }

    // Reads a reference of the form "path" or "path:Class" and writes the result into the field
    // that asked for it. Anything that does not match throws, so a loaded scene has no reference
    // that was written but left unresolved.
    void resolve(const PendingRef& p) const {
        const std::string& text = p.request.path;
        auto head = [&] { return p.where + ": reference " + in_quotes(text); };
        std::string_view obj_path = text;
        std::string_view type_name;
        // A colon splits off a class only if no slash follows it: "Flag:Button" is the Button on
        // "Flag", while "Team:Red/Flag" is a path through an object called "Team:Red".
        if (const std::size_t colon = text.rfind(':');
            colon != std::string::npos && text.find('/', colon) == std::string::npos) {
            obj_path = std::string_view(text).substr(0, colon);
            type_name = std::string_view(text).substr(colon + 1);
            if (type_name.empty()) fail(head() + ": missing the component class after ':'");
        }

        const Document& doc = (*docs_)[static_cast<std::size_t>(p.doc)];
        GameObject* obj = nullptr;
        bool from_prefab_root = false;
        // A leading slash starts at the scene roots even when the reference was written in a
        // prefab.
        if (!obj_path.empty() && obj_path.front() == '/') {
            obj = follow(nullptr, obj_path.substr(1));
        } else if (doc.root) {
            // An empty path stays at the instance's root, so ":Joystick" inside a prefab means the
            // Joystick on its own root object.
            obj = follow(doc.root->built, obj_path);
            from_prefab_root = true;
        } else {
            obj = follow(nullptr, obj_path);
            // follow has returned null for these paths, and this gives a clearer reason than the
            // general message below.
            if (obj_path.empty() || obj_path == ".") fail(head() + ": a scene file has no single root object");
        }
        if (!obj)
            fail(head() + " does not resolve: no object " + in_quotes(obj_path) + " " +
                 (from_prefab_root ? "from the prefab root " + in_quotes(doc.root->built->path())
                                   : std::string("from the scene roots")));

        Component* comp = nullptr;
        if (!type_name.empty()) {
            for (SlotId id : obj->component_ids())
                if (Component* c = scene_->component_at(id); c && c->type().name == type_name) {
                    comp = c;
                    break;
                }
            if (!comp)
                fail(head() + " does not resolve: " + in_quotes(obj->path()) + " has no component " +
                     std::string(type_name));
        }

        // A field that wants an object ignores which component was named, but the check above has
        // run: "Door:Button" fails if "Door" has no Button, although only "Door" is stored.
        if (p.request.object) {
            *p.request.object = obj->ref();
            return;
        }
        const RefTarget& target = *p.request.target;
        // A named class must suit the field. Without one, the object's first component that the
        // field accepts is taken.
        if (comp) {
            if (!target.accepts(comp)) fail(head() + " is a " + comp->type().name + ", expected " + target.type_name);
        } else {
            for (SlotId id : obj->component_ids())
                if (Component* c = scene_->component_at(id); c && target.accepts(c)) {
                    comp = c;
                    break;
                }
            if (!comp)
                fail(head() + " does not resolve: " + in_quotes(obj->path()) + " has no component " + target.type_name);
        }
        // Stores the scene and the component's id, not its address.
        p.request.component->scene = scene_;
        p.request.component->id = comp->id();
    }

    // A prefab file as this load knows it: `entry` is the file's path and its "object". `doc` owns
    // the JSON only when there is no SceneFileCache, and is null otherwise.
    struct CachedPrefab {
        std::unique_ptr<json> doc;
        std::pair<std::string, const json*> entry;
    };

    App& app_;
    // Held by reference, so the caller's SceneSource must outlive the loader.
    const SceneSource& source_;
    std::string label_;
    bool reuse_ = false;
    std::vector<Document> documents_;                  // filled while expanding
    const std::vector<Document>* docs_ = &documents_;  // those of the definitions being built
    std::map<std::string, CachedPrefab> prefabs_;
    std::vector<PendingRef> pending_;
    std::vector<RefRequest> refs_;  // of the field being read
    std::vector<LoadedComponent> loaded_;
    std::size_t bodies_ = 0;
    // Borrowed from the unique_ptr in run, and null again once loading has finished.
    Scene* scene_ = nullptr;
};

}  // namespace

namespace {

// Text is either a string still to be parsed or a parsed document; the matching run overload is
// chosen. What escapes is a SceneError or bad_alloc.
template <class Text>
std::unique_ptr<Scene> load_scene(App& app, const Text& text, const SceneSource& source, bool reuse = false) {
    try {
        Loader loader(app, source, reuse);
        return loader.run(text);
    } catch (const SceneError&) {
        // Passed on as it is: the handler for std::exception below would put the file name in
        // front a second time.
        throw;
    } catch (const ValueError& e) {
        throw SceneError((source.file.empty() ? std::string("<scene text>") : source.file.string()) + ": " + e.what);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        // Anything the runtime refused while building still names the scene.
        const std::string label = source.file.empty() ? std::string("<scene text>") : source.file.string();
        throw SceneError(label + ": " + e.what());
    }
}

}  // namespace

// Does not reuse an expansion, since the text given may differ from what the file held. Prefabs
// still come from the cache when the source has one.
std::unique_ptr<Scene> load_scene_text(App& app, const std::string& json_text, const SceneSource& source) {
    return load_scene(app, json_text, source);
}

std::unique_ptr<Scene> load_scene_file(App& app, const SceneSource& source) {
    // A document found in the cache means the file is not read again, so changes on disk do not
    // show while the entry exists.
    if (source.files)
        if (const json* kept = source.files->find(source.file)) return load_scene(app, *kept, source, true);
    std::ifstream in(source.file, std::ios::binary);
    if (!in || fs::is_directory(source.file)) throw SceneError(source.file.string() + ": cannot read the scene file");
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) throw SceneError(source.file.string() + ": read error");
    if (!source.files) return load_scene_text(app, text.str(), source);
    json parsed;
    try {
        // Parsed before anything goes to the cache, so text that fails to parse leaves no entry.
        parsed = parse_json(text.str());
    } catch (const ValueError& e) {
        throw SceneError(source.file.string() + ": " + e.what);
    }
    // The loader must work on the stored copy that keep returns, because the kept expansion points
    // into it.
    return load_scene(app, source.files->keep(source.file, std::move(parsed)), source, true);
}

// Defined here, as is the destructor, because Expansion is complete only in this source and a
// unique_ptr needs the full type to delete it.
SceneFileCache::SceneFileCache() = default;

SceneFileCache::Expansion* SceneFileCache::find_expansion(const std::string& key) const {
    const auto it = expansions_.find(key);
    return it == expansions_.end() ? nullptr : it->second.get();
}

SceneFileCache::Expansion& SceneFileCache::keep_expansion(const std::string& key,
                                                          std::unique_ptr<Expansion> expansion) {
    // An expansion already under the key is destroyed, and pointers into it end with it. run gets
    // here only after find_expansion has returned null.
    auto& slot = expansions_[key];
    slot = std::move(expansion);
    return *slot;
}
SceneFileCache::~SceneFileCache() = default;

const nlohmann::json* SceneFileCache::find(const fs::path& file) const {
    const auto it = docs_.find(file);
    return it == docs_.end() ? nullptr : it->second.get();
}

// Each document is allocated on its own, so its address stays the same as others are added.
// Keeping a file again frees the earlier document, and expansions made from it would then point at
// nothing; the loads here call this only after find has missed.
const nlohmann::json& SceneFileCache::keep(const fs::path& file, nlohmann::json doc) {
    auto& slot = docs_[file];
    slot = std::make_unique<nlohmann::json>(std::move(doc));
    return *slot;
}

}  // namespace ragbrawl
