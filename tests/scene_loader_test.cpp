/*
 * Loads scenes from JSON text and files, then checks the built objects, the exact errors for bad
 * data, the order of lifecycle hooks, the dump written back from a scene, and the file cache.
 * Three probe components expose their fields, hooks and validation to the loader, and the fixture
 * registers them before each test because scene data names components by type. Text goes through
 * the fixture's load() to a scene the test owns; the app takes it over only where adopt_scene is
 * called. Prefabs are real files in a folder made for each test, so they must be written before
 * the load that names them.
 */
#include "platform/app/scene_loader.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/scene_dump.hpp"
#include "test_support.hpp"

using namespace ragbrawl;

namespace fs = std::filesystem;

namespace {

// Every kind of described field, so each conversion and reference form is exercised.
class LoaderProbe : public Component {
public:
    // The text a scene gives as "type", and the part after the colon in a reference such as "a/b
    // (1):LoaderProbe".
    static constexpr const char* kTypeName = "LoaderProbe";
    bool flag = false;
    std::int32_t count = 0;
    float speed = 0;
    std::string label;
    Vec2 offset;
    Vec3 point;
    Color tint;
    Color32 ui_color;
    // Holds the index of the chosen name in kModes, so "beta" loads as 1. Scene data must give the
    // name: a bare index is refused.
    int mode = 0;
    ObjRef target;
    Ref<RigidBody2D> body;
    Ref<LoaderProbe> peer;
    std::vector<ObjRef> waypoints;
    std::vector<Ref<LoaderProbe>> peers;
    std::vector<std::string> clips;
    std::vector<float> weights;

    // Loading and dumping both go through this one list. The order of the calls is the order of
    // the keys in a dump, which the dump test spells out, so a field added or moved here must be
    // changed there too.
    template <class V>
    void describe(V& v) {
        // Positions matter, since a name's index is what gets stored. The views point at string
        // literals and stay valid for the whole run.
        static const std::vector<std::string_view> kModes{"alpha", "beta", "gamma"};
        v.field("flag", flag);
        v.field("count", count);
        v.field("speed", speed);
        v.field("label", label);
        v.field("offset", offset);
        v.field("point", point);
        v.field("tint", tint);
        v.field("ui_color", ui_color);
        v.choice("mode", mode, kModes);
        v.field("target", target);
        v.field("body", body);
        v.field("peer", peer);
        v.field("waypoints", waypoints);
        v.field("peers", peers);
        v.field("clips", clips);
        v.field("weights", weights);
    }
};

// Logs its lifecycle so tests can see the order hooks ran in, and whether references were
// already resolved when its creation hook ran.
class HookProbe : public Component {
public:
    static constexpr const char* kTypeName = "HookProbe";
    // May stay unset; the creation line then has no "sees" part.
    ObjRef buddy;

    template <class V>
    void describe(V& v) {
        v.field("buddy", buddy);
    }
    void on_create() override {
        // Read during the hook itself, so the logged line shows whether the reference was resolved
        // by then and not just at some later time.
        const GameObject* b = buddy.get();
        log("create " + object().name() + (b ? " sees " + b->name() : ""));
    }
    void on_start() override { log("start " + object().name()); }
};

// Its data can be well formed and of the right type yet still be refused, which separates the
// validation step from the conversion of single fields.
class CheckedProbe : public Component {
public:
    static constexpr const char* kTypeName = "CheckedProbe";
    // The default passes validate(), so a scene may list this component with no fields at all, as
    // "p1" does below.
    float limit = 1;

    template <class V>
    void describe(V& v) {
        v.field("limit", limit);
    }
    bool validate(std::string& error) const override {
        // Zero and negative limits fail, and so does NaN, because the comparison is then false.
        if (limit > 0) return true;
        error = "limit must be positive";
        return false;
    }
};

// Gives each test its own world and prefab folder. The helpers all build on source(), so a test
// that needs another file or a cache copies that and changes the parts it needs.
class SceneLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before any load: a type the registry does not know is an error, as the
        // "unknown component" case shows.
        w.registry.add<LoaderProbe>();
        w.registry.add<HookProbe>();
        w.registry.add<CheckedProbe>();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Process id, suite and test name together keep tests that run at the same time out of
        // each other's folders.
        dir = fs::temp_directory_path() /
              ("scene_loader_test_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
        // A folder left by an earlier process with the same id would otherwise bring its old
        // prefabs into this test.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    void prefab(const std::string& name, const std::string& text) {
        // The name may itself contain folders, which is why the parent path is created before
        // writing.
        const fs::path p = dir / (name + ".json");
        fs::create_directories(p.parent_path());
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // a load on the next line reads the whole text.
        std::ofstream(p) << text;
    }

    SceneSource source() const {
        SceneSource src;
        // Not a file on disk: load() passes the text directly, and this path serves to name the
        // source in error messages.
        src.file = "scenes/test.json";
        src.prefab_dir = dir;
        src.name = "loaded";
        src.build_index = 3;
        return src;
    }

    // The caller owns the result. The app's active scene stays as it was unless the test passes
    // the new one to adopt_scene.
    std::unique_ptr<Scene> load(const std::string& text) { return load_scene_text(*w.app, text, source()); }

    // The SceneError message of a load that must fail; the app's scene must be untouched.
    std::string error_of(const std::string& text) {
        // Only SceneError is caught, so another kind of exception fails the test. A load that
        // succeeds yields the placeholder below, which then lacks the expected parts and shows up
        // in the failure output.
        Scene* before = w.app->active_scene();
        std::string message = "(no error)";
        try {
            load(text);
        } catch (const SceneError& e) {
            message = e.what();
        }
        EXPECT_EQ(w.app->active_scene(), before);
        return message;
    }

    // Outlives the scenes the tests load, since those are locals of the test bodies and the
    // fixture is torn down after them.
    TestWorld w;
    fs::path dir;
};

// Opens depth objects, then closes them all. A depth of 2 gives {"objects": [{"name": "n0",
// "children": [{"name": "n1", "children": []}]}]}.
std::string nested_children(int depth) {
    std::string s = R"({"objects": [)";
    for (int i = 0; i < depth; ++i) s += R"({"name": "n)" + std::to_string(i) + R"(", "children": [)";
    for (int i = 0; i < depth; ++i) s += "]}";
    return s + "]}";
}

// A depth of 3 gives "[[[]]]". The round brackets matter: they choose the string constructor that
// repeats one character.
std::string deep_array(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Puts the given fields into a LoaderProbe on "a/b (1)", under a parent that has a body but no
// probe. The text must not be empty, because a comma already stands before it. The raw strings
// need the ~ delimiter: the name "b (1)" contains a bracket followed by a quote, which would end a
// plain one.
std::string probe_scene(const std::string& fields) {
    return R"~({"objects": [{"name": "a", "components": [{"type": "RigidBody2D"}],
        "children": [{"name": "b (1)", "components": [{"type": "LoaderProbe", )~" +
           fields + "}]}]}]}";
}

struct BadCase {
    // Shown through SCOPED_TRACE, so a failure says which row it came from.
    const char* what;
    std::string scene;
    std::vector<std::string> parts;  // all must appear in the message
};

// Each row must fail with a message that leads a scene's writer to the place: the file, the path
// of the object, the component and the field, as far as they apply. Within a prefab, the file
// named is the prefab's and the path starts at the instance's name.
TEST_F(SceneLoaderTest, BadSceneDataNamesFileObjectAndField) {
    // Prefabs the cases refer to.
    prefab("cycle_a", R"({"object": {"name": "a", "children": [{"name": "next", "prefab": "cycle_b"}]}})");
    prefab("cycle_b", R"({"object": {"name": "b", "children": [{"name": "back", "prefab": "cycle_a"}]}})");
    // Here the root of the prefab is itself an instance, so the cycle closes without any child
    // object in between.
    prefab("loop", R"({"object": {"prefab": "loop"}})");
    // deep_0 to deep_17 each include the next, and deep_18 ends the chain. Every prefab named
    // exists and none repeats, so depth alone can be the reason for the failure.
    for (int i = 0; i <= 17; ++i)
        prefab("deep_" + std::to_string(i),
               R"({"object": {"name": "d", "children": [{"prefab": "deep_)" + std::to_string(i + 1) + R"("}]}})");
    prefab("deep_18", R"({"object": {"name": "end"}})");
    // The bad field sits on a child, so the expected path "inst/arm" joins the name given by the
    // scene to a name from the prefab.
    prefab("bad_field", R"({"object": {"name": "root", "children": [
        {"name": "arm", "components": [{"type": "LoaderProbe", "speed": "fast"}]}]}})");
    prefab("bad_ref", R"({"object": {"name": "root", "components": [{"type": "LoaderProbe", "target": "nowhere"}]}})");
    prefab("broken", "{\"object\": {\"name\": \"x\",\n  }");
    // The probe is on the root only. An override for "kid" can therefore find the object and still
    // miss the component.
    prefab("simple",
           R"({"object": {"name": "root", "components": [{"type": "LoaderProbe"}], "children": [{"name": "kid"}]}})");
    // Bodies multiplied through prefabs: 40 x 40 copies of one body.
    std::string fan_0 = R"({"object": {"name": "f", "children": [)", fan_1 = fan_0;
    // fan_0 holds 40 instances of fan_1, each with 40 bodies, 1600 in all. c0 to c24 bring 25 x 40
    // = 1000, and the next body, "crowd/c25/c0", is the one refused. Changing the limit or these
    // counts moves that path, which the case below expects word for word.
    for (int i = 0; i < 40; ++i) {
        fan_0 += std::string(i ? "," : "") + R"({"name": "c)" + std::to_string(i) + R"(", "prefab": "fan_1"})";
        fan_1 += std::string(i ? "," : "") + R"({"name": "c)" + std::to_string(i) +
                 R"(", "components": [{"type": "RigidBody2D"}]})";
    }
    prefab("fan_0", fan_0 + "]}}");
    prefab("fan_1", fan_1 + "]}}");

    // Must equal the path in source(), since that is what the messages quote.
    const std::string file = "scenes/test.json";
    // Some rows differ only in where the load stops. 1e999 does not fit a double, so the parser
    // rejects it and no field is named. 1e39 parses but does not fit a float. 3e38 does fit a
    // float and is still out of range, so the loader's own bound is tighter than the type's. "/b
    // (1)" fails because a leading slash starts at the scene's roots, and that object is a child
    // of "a"; the array 100000 deep must be reported by its kind alone.
    const std::vector<BadCase> cases = {
        {"unknown component",
         R"({"objects": [{"name": "a", "children": [{"name": "b", "components": [{"type": "Nope"}]}]}]})",
         {file, "object \"a/b\"", "unknown component \"Nope\""}},
        {"unknown field",
         probe_scene(R"("cuont": 1)"),
         {file, "object \"a/b (1)\"", "component LoaderProbe", "field \"cuont\"", "unknown field"}},
        {"string for a float",
         probe_scene(R"("speed": "abc")"),
         {file, "object \"a/b (1)\", component LoaderProbe, field \"speed\": expected a number, got \"abc\""}},
        {"string for an int",
         probe_scene(R"("count": "abc")"),
         {"field \"count\"", "expected an integer, got \"abc\""}},
        {"int field with a fraction",
         probe_scene(R"("count": 1.5)"),
         {"field \"count\"", "expected an integer, got 1.5"}},
        {"int beyond int32", probe_scene(R"("count": 3000000000)"), {"field \"count\"", "out of range"}},
        {"float beyond float range", probe_scene(R"("speed": 1e39)"), {"field \"speed\"", "out of range"}},
        {"finite but absurd float",
         probe_scene(R"("speed": 3e38)"),
         {file, "object \"a/b (1)\"", "field \"speed\"", "out of range"}},
        {"absurd vector element",
         probe_scene(R"("offset": [0, -2e6])"),
         {"field \"offset\"", "element 1", "out of range"}},
        {"number beyond double range", probe_scene(R"("speed": 1e999)"), {file, "malformed JSON", "1e999"}},
        {"bool as a number", probe_scene(R"("flag": 1)"), {"field \"flag\"", "expected true or false"}},
        {"vec2 with three numbers", probe_scene(R"("offset": [1, 2, 3])"), {"field \"offset\"", "expected [x, y]"}},
        {"vec3 with a string element", probe_scene(R"("point": [1, "y"])"), {"field \"point\"", "element 1", "\"y\""}},
        {"colour out of 0..1", probe_scene(R"("tint": [2, 0, 0, 1])"), {"field \"tint\"", "0..1"}},
        {"color32 out of 0..255",
         probe_scene(R"("ui_color": [0, 0, 256, 0])"),
         {"field \"ui_color\"", "element 2", "0..255"}},
        {"unknown enum name", probe_scene(R"("mode": "delta")"), {"field \"mode\"", "\"delta\"", "alpha, beta, gamma"}},
        {"enum given as an index", probe_scene(R"("mode": 1)"), {"field \"mode\"", "expected one of"}},
        {"deeply nested value",
         probe_scene(R"("count": )" + deep_array(100000)),
         {"field \"count\"", "expected an integer, got an array"}},
        {"float list with a string", probe_scene(R"("weights": [1, "x"])"), {"field \"weights\"", "element 1"}},
        {"unresolved object reference",
         probe_scene(R"("target": "a/missing")"),
         {file, "object \"a/b (1)\"", "field \"target\"", "\"a/missing\"", "does not resolve"}},
        {"absolute path that does not exist",
         probe_scene(R"~("target": "/b (1)")~"),
         {"field \"target\"", "\"/b (1)\"", "does not resolve"}},
        {"component reference to the wrong class",
         probe_scene(R"~("body": "a/b (1):LoaderProbe")~"),
         {"field \"body\"", "is a LoaderProbe, expected RigidBody2D"}},
        {"component reference to an object without one",
         probe_scene(R"~("body": "a/b (1)")~"),
         {"field \"body\"", "has no component RigidBody2D"}},
        {"typed reference naming an absent class",
         probe_scene(R"("target": "a:Collider2D")"),
         {"field \"target\"", "has no component Collider2D"}},
        {"bad element in a reference list",
         probe_scene(R"~("peers": ["a/b (1):LoaderProbe", "zzz"])~"),
         {"field \"peers\", element 1", "\"zzz\""}},
        {"reference that is not a string", probe_scene(R"("target": 5)"), {"field \"target\"", "expected a reference"}},
        {"scene-level root reference", probe_scene(R"("target": ".")"), {"field \"target\"", "no single root"}},
        {"malformed JSON",
         "{\n  \"objects\": [\n    {\"name\": \"a\",, }\n  ]\n}",
         {file, "malformed JSON", "line 3, column"}},
        {"top level not an object", "[1, 2]", {file, "expected a JSON object"}},
        {"unknown top-level key", R"({"objects": [], "objcts": []})", {file, "unknown top-level key \"objcts\""}},
        {"unknown object key",
         R"({"objects": [{"name": "a", "postion": [0, 0]}]})",
         {"object \"a\"", "unknown key \"postion\""}},
        {"missing name",
         R"({"objects": [{"name": "a", "children": [{"tag": "x"}]}]})",
         {file, "under \"a\"", "no \"name\""}},
        {"name with a slash", R"({"objects": [{"name": "a/b"}]})", {file, "cannot contain '/'"}},
        {"layer out of range",
         R"({"objects": [{"name": "a", "layer": 32}]})",
         {"object \"a\", key \"layer\"", "0..31"}},
        {"rotation as text",
         R"({"objects": [{"name": "a", "rotation": "90"}]})",
         {"object \"a\", key \"rotation\"", "expected a number"}},
        {"children nested too deep", nested_children(80), {file, "nested deeper than 64"}},
        {"prefab cycle",
         R"({"objects": [{"name": "p", "prefab": "cycle_a"}]})",
         {"prefab cycle: cycle_a -> cycle_b -> cycle_a"}},
        {"prefab including itself",
         R"({"objects": [{"name": "p", "prefab": "loop"}]})",
         {"prefab cycle: loop -> loop"}},
        {"prefabs nested too deep",
         R"({"objects": [{"name": "p", "prefab": "deep_0"}]})",
         {"nested deeper than 16", "deep_0 -> deep_1", "deep_15 -> deep_16"}},
        {"missing prefab",
         R"({"objects": [{"name": "p", "children": [{"name": "q", "prefab": "ghost"}]}]})",
         {file, "object \"p/q\"", "prefab \"ghost\" not found", "ghost.json"}},
        {"prefab escaping its folder", R"({"objects": [{"name": "p", "prefab": "../simple"}]})", {"must stay inside"}},
        {"malformed prefab file",
         R"({"objects": [{"name": "p", "prefab": "broken"}]})",
         {"broken.json", "malformed JSON", "line 2"}},
        {"bad field inside a prefab",
         R"({"objects": [{"name": "inst", "prefab": "bad_field"}]})",
         {"bad_field.json", "object \"inst/arm\"", "field \"speed\"", "got \"fast\""}},
        {"unresolved reference inside a prefab",
         R"({"objects": [{"name": "inst", "prefab": "bad_ref"}]})",
         {"bad_ref.json", "object \"inst\"", "field \"target\"", "\"nowhere\"", "from the prefab root \"inst\""}},
        {"override of a missing path",
         R"({"objects": [{"name": "p", "prefab": "simple", "overrides": {"kid/none": {"active": false}}}]})",
         {file, "override \"kid/none\"", "no such object"}},
        {"override of an absent component",
         R"({"objects": [{"name": "p", "prefab": "simple", "overrides": {"kid": {"LoaderProbe": {"count": 1}}}}]})",
         {"override \"kid\"", "no component LoaderProbe"}},
        {"override with a bad value",
         R"({"objects": [{"name": "p", "prefab": "simple", "overrides": {"": {"LoaderProbe": {"count": "x"}}}}]})",
         {file, "object \"p\"", "component LoaderProbe, field \"count\""}},
        {"override renaming",
         R"({"objects": [{"name": "p", "prefab": "simple", "overrides": {"kid": {"name": "z"}}}]})",
         {"\"name\" cannot be overridden"}},
        {"overrides without a prefab", R"({"objects": [{"name": "p", "overrides": {}}]})", {"needs a \"prefab\""}},
        {"validation failure",
         R"({"objects": [{"name": "v", "components": [{"type": "CheckedProbe", "limit": -1}]}]})",
         {file, "object \"v\", component CheckedProbe: limit must be positive"}},
        {"physics layer out of range",
         R"({"physics": {"ignore_layers": [[1, 40]]}, "objects": []})",
         {file, "ignore_layers", "0..31"}},
        {"physics gravity malformed",
         R"({"physics": {"gravity": [0]}, "objects": []})",
         {file, "gravity", "expected [x, y]"}},
        {"unknown physics key", R"({"physics": {"gravty": [0, 1]}})", {file, "unknown key \"gravty\""}},
        {"physics continuous not a flag", R"({"physics": {"continuous": "off"}})", {file, "\"continuous\""}},
        {"more bodies than a scene may hold",
         R"({"objects": [{"name": "crowd", "prefab": "fan_0"}]})",
         {file, "more than " + std::to_string(kMaxSceneBodies) + " bodies", "fan_1.json", "object \"crowd/c25/c0\""}},
        // Built physics objects are torn down mid-load when a later reference fails.
        {"failure after bodies, colliders and joints exist",
         R"({"objects": [
            {"name": "base", "components": [{"type": "RigidBody2D"}, {"type": "Collider2D"}]},
            {"name": "arm", "components": [{"type": "RigidBody2D"}, {"type": "Collider2D", "shape": "circle"},
                {"type": "HingeJoint2D", "connected_body": "base:RigidBody2D"}, {"type": "LoaderProbe", "target": "gone"}]}]})",
         {"object \"arm\"", "\"gone\""}},
    };
    // Each part is looked for by itself, so wording between the parts may change freely. EXPECT
    // lets the remaining rows run after one fails.
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.what);
        // error_of also checks that the active scene is the same one as before the load.
        const std::string message = error_of(c.scene);
        for (const std::string& part : c.parts)
            EXPECT_NE(message.find(part), std::string::npos) << "missing: " << part << "\nmessage: " << message;
    }
    // Nothing of the failed loads reached the app.
    EXPECT_EQ(w.scene().name(), "test");
}

// The body limit leaves room for every crowd a scene file may hold: exactly as many load.
TEST_F(SceneLoaderTest, SceneDataUpToTheBodyLimitLoads) {
    // All the objects are roots with the same name, which the loader accepts: names need not be
    // unique among siblings.
    std::string text = R"({"objects": [)";
    for (std::size_t i = 0; i < kMaxSceneBodies; ++i)
        text += std::string(i ? "," : "") + R"({"name": "b", "position": [)" + std::to_string(3 * i) +
                R"(, 0], "components": [{"type": "RigidBody2D"}]})";
    const std::unique_ptr<Scene> scene = load(text + "]}");
    // Together with the crowd case above, this pins the limit from both sides: this many load, and
    // one more is an error.
    EXPECT_EQ(physics_of(*scene).body_count(), kMaxSceneBodies);
}

// Builds by hand the state a load is in when it has to give up: bodies, a collider and a joint
// exist, and loading has not been completed.
TEST_F(SceneLoaderTest, DestroyingASceneMidLoadIsSafe) {
    std::unique_ptr<Scene> scene = w.app->make_empty_scene("half", 1);
    // Nothing below ends the loading state, so the scene is still in it when it is destroyed.
    scene->begin_loading();
    GameObject& a = scene->create_object("a");
    GameObject& b = scene->create_object("b", &a);
    // The joint is added to an inactive child while the body it connects to is on an active
    // parent, so teardown meets both states at once.
    b.set_active(false);
    scene->add_component(a, w.registry.of<RigidBody2D>());
    scene->add_component(a, w.registry.of<Collider2D>());
    // The cast holds because the registry entry passed in is the one for HingeJoint2D;
    // add_component itself returns the base type.
    auto& hinge = static_cast<HingeJoint2D&>(scene->add_component(b, w.registry.of<HingeJoint2D>()));
    hinge.connected_body = a.get<RigidBody2D>();
    scene->add_component(b, w.registry.of<HookProbe>());
    // Destroys the scene here and not at the end of the test, so that the log can be checked
    // afterwards. The references a, b and hinge must not be used from this point on.
    scene.reset();
    // No hook of the abandoned scene ran.
    for (const std::string& line : w.app->log_lines()) EXPECT_EQ(line.find("create"), std::string::npos) << line;
}

// One large scene covers what a valid file may contain. "world" carries every kind of field, "p1"
// is a prefab instance with overrides, "p2" is the same prefab left as it is for comparison, and
// "template" is switched off.
TEST_F(SceneLoaderTest, BuildsObjectsFieldsPrefabsAndReferences) {
    prefab("weapon",
           R"({"object": {"name": "weapon", "components": [{"type": "LoaderProbe", "label": "w", "target": "."}]}})");
    // The paths here start at the instance's root, apart from "/world", which starts at the
    // scene's. This prefab therefore loads only into a scene that has a root called "world", since
    // a reference that finds nothing is an error.
    prefab("fighter", R"({"object": {"name": "fighter", "tag": "Player",
        "components": [{"type": "RigidBody2D"},
                       {"type": "LoaderProbe", "count": 1, "label": "base", "target": "torso", "peer": ".:LoaderProbe",
                        "body": "torso:RigidBody2D", "waypoints": ["arm/hand", "/world"]}],
        "children": [
          {"name": "torso", "position": [0, 1], "components": [{"type": "RigidBody2D"}, {"type": "Collider2D"},
                                                               {"type": "HingeJoint2D", "connected_body": "."}]},
          {"name": "arm", "active": false, "children": [{"name": "hand", "prefab": "weapon"}]}]}})");

    // "world" refers to "p1", which stands further down, so references can be resolved only once
    // all the objects exist. "p2" gives its prefab before its name, which shows that the order of
    // keys does not matter.
    const auto scene = load(R"({
      "physics": {"gravity": [0, -5], "ignore_layers": [[8, 9]], "continuous": false},
      "objects": [
        {"name": "world", "tag": "Ground", "layer": 3, "position": [1, 2, 3], "rotation": 90, "scale": [2, 2],
         "components": [{"type": "LoaderProbe", "flag": true, "count": -7, "speed": 2.5, "label": "hi",
                         "offset": [1, 2], "point": [4, 5], "tint": [0.5, 0.25, 1, 1], "ui_color": [255, 0, 10, 128],
                         "mode": "beta", "target": "world/child", "waypoints": ["world", "/p1/torso", null, ""],
                         "peers": ["p1:LoaderProbe", "world/child:LoaderProbe"], "clips": ["a", "b"], "weights": [0.5, 1e3],
                         "body": null}],
         "children": [{"name": "child", "position": [1, 0], "components": [{"type": "LoaderProbe", "count": 4.0}]}]},
        {"name": "p1", "prefab": "fighter", "position": [5, 0],
         "components": [{"type": "CheckedProbe"}],
         "overrides": {"": {"LoaderProbe": {"count": 100, "label": "first"}},
                       "arm": {"active": true},
                       "arm/hand": {"LoaderProbe": {"peer": "world:LoaderProbe"}},
                       "torso": {"position": [0, 2]}}},
        {"prefab": "fighter", "name": "p2", "position": [-5, 0]},
        {"name": "template", "active": false, "children": [{"name": "bit", "components": [{"type": "LoaderProbe"}]}]}
      ]})");

    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->name(), "loaded");
    EXPECT_EQ(scene->build_index(), 3);
    // "world", "p1", "p2" and "template": an instance is the prefab's root under a new name, not a
    // wrapper around it.
    EXPECT_EQ(scene->roots().size(), 4u);

    GameObject* world = scene->find_path("world");
    GameObject* child = scene->find_path("world/child");
    ASSERT_TRUE(world && child);
    EXPECT_EQ(world->tag(), "Ground");
    EXPECT_EQ(world->layer(), 3);
    EXPECT_EQ(world->local_position(), Vec3(1, 2, 3));
    // The file gives degrees and the object holds radians, so 90 becomes pi / 2.
    EXPECT_NEAR(world->local_rotation(), mathx::kPi / 2, 1e-6);
    // Only two numbers were given. A scale left without z gets 1, which keeps depth unscaled,
    // while a point left without z gets 0.
    EXPECT_EQ(world->local_scale(), Vec3(2, 2, 1));
    // Rotated 90 degrees and scaled 2: the child's (1, 0) lands at (1, 4).
    EXPECT_NEAR(child->position().x, 1, 1e-5);
    // Step by step: (1, 0) is scaled to (2, 0), turned to (0, 2), then moved by the parent's (1,
    // 2) to (1, 4).
    EXPECT_NEAR(child->position().y, 4, 1e-5);

    const auto* wp = world->get<LoaderProbe>();
    ASSERT_TRUE(wp);
    EXPECT_TRUE(wp->flag);
    EXPECT_EQ(wp->count, -7);
    EXPECT_EQ(wp->speed, 2.5f);
    EXPECT_EQ(wp->label, "hi");
    EXPECT_EQ(wp->offset, Vec2(1, 2));
    EXPECT_EQ(wp->point, Vec3(4, 5, 0));
    EXPECT_EQ(wp->tint, (Color{0.5f, 0.25f, 1, 1}));
    EXPECT_EQ(wp->ui_color, (Color32{255, 0, 10, 128}));
    // "beta" is the second name in the list of choices.
    EXPECT_EQ(wp->mode, 1);
    EXPECT_EQ(wp->clips, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(wp->weights, (std::vector<float>{0.5f, 1000}));
    // Written as 4.0 in the file. A whole number passes for an integer field even with a decimal
    // point, while 1.5 is refused.
    EXPECT_EQ(child->get<LoaderProbe>()->count, 4);
    EXPECT_FALSE(wp->body.get());

    GameObject* p1 = scene->find_path("p1");
    GameObject* p2 = scene->find_path("p2");
    ASSERT_TRUE(p1 && p2);
    // Scene-relative and absolute paths, nulls and empty strings in a list.
    EXPECT_EQ(wp->target.get(), child);
    // A null entry keeps its place in the list and is not dropped, so the later positions still
    // match the file.
    ASSERT_EQ(wp->waypoints.size(), 4u);
    EXPECT_EQ(wp->waypoints[0].get(), world);
    // Written as "/p1/torso". At scene level the leading slash makes no difference, because paths
    // there start at the roots anyway.
    EXPECT_EQ(wp->waypoints[1].get(), scene->find_path("p1/torso"));
    EXPECT_FALSE(wp->waypoints[2].is_set());
    EXPECT_FALSE(wp->waypoints[3].is_set());
    ASSERT_EQ(wp->peers.size(), 2u);
    EXPECT_EQ(wp->peers[0].get(), p1->get<LoaderProbe>());
    EXPECT_EQ(wp->peers[1].get(), child->get<LoaderProbe>());

    // Prefab instances: root keys from the instance, overrides applied, own component appended.
    EXPECT_EQ(p1->tag(), "Player");
    EXPECT_EQ(p1->local_position(), Vec3(5, 0, 0));
    EXPECT_TRUE(p1->get<CheckedProbe>());
    // The component added to "p1" belongs to that instance and must not reach others of the same
    // prefab.
    EXPECT_FALSE(p2->get<CheckedProbe>());
    const auto* pp1 = p1->get<LoaderProbe>();
    const auto* pp2 = p2->get<LoaderProbe>();
    ASSERT_TRUE(pp1 && pp2);
    EXPECT_EQ(pp1->count, 100);
    EXPECT_EQ(pp1->label, "first");
    // "p1" was built first with a count of 100. Finding the prefab's 1 here shows that overrides
    // change the instance's copy and not the prefab that later instances are built from.
    EXPECT_EQ(pp2->count, 1);
    EXPECT_EQ(pp2->label, "base");
    EXPECT_EQ(scene->find_path("p1/torso")->local_position(), Vec3(0, 2, 0));
    EXPECT_EQ(scene->find_path("p2/torso")->local_position(), Vec3(0, 1, 0));
    // The prefab has "arm" switched off, and the override turns it on for "p1" alone.
    EXPECT_TRUE(scene->find_path("p1/arm")->active());
    EXPECT_FALSE(scene->find_path("p2/arm")->active());
    // "hand" is not switched off itself; it counts as inactive because its parent is.
    EXPECT_FALSE(scene->find_path("p2/arm/hand")->active());

    // References inside a prefab start at that instance's root.
    for (GameObject* p : {p1, p2}) {
        SCOPED_TRACE(p->name());
        const auto* probe = p->get<LoaderProbe>();
        GameObject* torso = p->child("torso");
        ASSERT_TRUE(torso);
        EXPECT_EQ(probe->target.get(), torso);
        // Written as ".:LoaderProbe", a component on the instance's own root, which here is the
        // very component holding the reference.
        EXPECT_EQ(probe->peer.get(), probe);
        EXPECT_EQ(probe->body.get(), torso->get<RigidBody2D>());
        ASSERT_EQ(probe->waypoints.size(), 2u);
        EXPECT_EQ(probe->waypoints[0].get(), scene->find_path(p->name() + "/arm/hand"));
        // The leading slash leaves the prefab, so both instances point at the same object.
        EXPECT_EQ(probe->waypoints[1].get(), world);
        // "." in the prefab is the instance root, wherever in the prefab it is written.
        EXPECT_EQ(torso->get<HingeJoint2D>()->connected_body.get(), p->get<RigidBody2D>());
        // The nested prefab's "." is its own instance root, renamed "hand".
        GameObject* hand = scene->find_path(p->name() + "/arm/hand");
        ASSERT_TRUE(hand);
        EXPECT_EQ(hand->get<LoaderProbe>()->target.get(), hand);
        // The new name comes from "fighter", while the component and its label still come from
        // "weapon".
        EXPECT_EQ(hand->get<LoaderProbe>()->label, "w");
    }
    // An override written in the scene file resolves from the scene roots.
    EXPECT_EQ(scene->find_path("p1/arm/hand")->get<LoaderProbe>()->peer.get(), wp);
    // Without the override this stays unset, so the peer found in "p1" can only have come from the
    // scene's data.
    EXPECT_FALSE(scene->find_path("p2/arm/hand")->get<LoaderProbe>()->peer.get());

    GameObject* tmpl = scene->find_path("template");
    ASSERT_TRUE(tmpl);
    // active_self() is the object's own switch, while active() also takes its parents into
    // account. "bit" below is on by itself but off through its parent.
    EXPECT_FALSE(tmpl->active_self());
    EXPECT_FALSE(scene->find_path("template/bit")->active());
    EXPECT_TRUE(scene->find_path("template/bit")->active_self());

    EXPECT_EQ(physics_of(*scene).gravity(), Vec2(0, -5));
    EXPECT_FALSE(physics_of(*scene).layers_collide(8, 9));
    // The pair was given once, as [8, 9], and must hold both ways round.
    EXPECT_FALSE(physics_of(*scene).layers_collide(9, 8));
    // Ignoring a pair leaves contacts within each of the two layers alone.
    EXPECT_TRUE(physics_of(*scene).layers_collide(8, 8));
    EXPECT_FALSE(physics_of(*scene).continuous());
}

// Creation hooks may look at any other object, so they have to wait until the whole tree is built
// and its references are set. Start hooks follow in the next frame, after all the creation hooks.
TEST_F(SceneLoaderTest, CreationHooksAllRunBeforeAnyFirstEnabledHook) {
    // "second" is found from the prefab's root, while "/last" reaches an object that the scene
    // lists after this instance.
    prefab("pair", R"({"object": {"name": "pair", "components": [{"type": "HookProbe", "buddy": "second"}],
        "children": [{"name": "second", "components": [{"type": "HookProbe", "buddy": "/last"}]}]}})");
    w.app->adopt_scene(load(R"({"objects": [
        {"name": "first", "components": [{"type": "HookProbe", "buddy": "last"}]},
        {"name": "hidden", "active": false, "components": [{"type": "HookProbe"}]},
        {"name": "inst", "prefab": "pair"},
        {"name": "last", "components": [{"type": "HookProbe", "buddy": "first"}]}]})"));

    // Copies the log afresh at each call. The checks compare the whole log, so any other line
    // written while loading would fail them too.
    auto lines = [&] { return std::vector<std::string>(w.app->log_lines().begin(), w.app->log_lines().end()); };
    // Loading runs creation hooks only, in tree order, with references already resolved.
    const std::vector<std::string> created = {"create first sees last", "create inst sees second",
                                              "create second sees last", "create last sees first"};
    // "first" already sees "last", although "last" comes at the end of the file. "hidden" has no
    // line because its object is inactive.
    EXPECT_EQ(lines(), created);

    w.frames(1);
    std::vector<std::string> expected = created;
    // Starts come in the same tree order as the creations, and "hidden" is again left out.
    for (const char* n : {"start first", "start inst", "start second", "start last"}) expected.push_back(n);
    EXPECT_EQ(lines(), expected);

    // The inactive object's component wakes when switched on, not before.
    w.scene().find_path("hidden")->set_active(true);
    // No frame has run since set_active, so the creation hook ran inside that call.
    EXPECT_EQ(lines().back(), "create hidden");
}

// Dumps are compared as text, so order, number format and paths all have to come out the same each
// time.
TEST_F(SceneLoaderTest, DumpListsTreeInOrderAndIsDeterministic) {
    const std::string text = R"({"objects": [
        {"name": "b", "position": [1, 2], "components": [{"type": "LoaderProbe", "speed": 0.1, "target": "a/kid",
            "body": "a:RigidBody2D", "peers": ["b:LoaderProbe", null], "mode": "gamma", "ui_color": [1, 2, 3, 4]}]},
        {"name": "a", "components": [{"type": "RigidBody2D", "body_type": "static"}],
         "children": [{"name": "kid", "active": false, "position": [0, 3]}, {"name": "kid2"}]}]})";
    // Two separate loads of one text give equal dumps only if nothing tied to a single run, such
    // as an address, gets in. Dumping s1 twice shows that a dump does not change the scene.
    const auto s1 = load(text);
    const auto s2 = load(text);
    const std::string d1 = dump_scene(*s1).dump(2);
    EXPECT_EQ(d1, dump_scene(*s2).dump(2));
    EXPECT_EQ(d1, dump_scene(*s1).dump(2));

    // The ordered kind keeps keys as they were inserted. The plain json type sorts them by name,
    // which would hide the order checked below.
    const nlohmann::ordered_json d = dump_scene(*s1);
    EXPECT_EQ(d["scene"], "loaded");
    std::vector<std::string> paths;
    for (const auto& o : d["objects"]) paths.push_back(o["path"]);
    // Depth first, each parent before its children, with siblings in file order: "b" comes before
    // "a" because the scene lists it first.
    EXPECT_EQ(paths, (std::vector<std::string>{"b", "a", "a/kid", "a/kid2"}));
    EXPECT_EQ(d["objects"][2]["active"], false);
    // The file gave two numbers; the dump writes all three.
    EXPECT_EQ(d["objects"][2]["position"], nlohmann::ordered_json::parse("[0, 3, 0]"));

    const auto& probe = d["objects"][0]["components"][0];
    std::vector<std::string> keys;
    for (const auto& [k, v] : probe.items()) keys.push_back(k);
    // "type" comes first, then the fields in the order describe() visits them. Fields the scene
    // never mentioned are listed too, with their defaults.
    EXPECT_EQ(keys, (std::vector<std::string>{"type", "flag", "count", "speed", "label", "offset", "point", "tint",
                                              "ui_color", "mode", "target", "body", "peer", "waypoints", "peers",
                                              "clips", "weights"}));
    EXPECT_EQ(probe["type"], "LoaderProbe");
    EXPECT_EQ(probe["target"], "a/kid");
    EXPECT_EQ(probe["body"], "a:RigidBody2D");
    // An unset reference is written as null, the form that the loader also reads as unset.
    EXPECT_TRUE(probe["peer"].is_null());
    EXPECT_EQ(probe["peers"], nlohmann::ordered_json::parse(R"(["b:LoaderProbe", null])"));
    EXPECT_EQ(probe["mode"], "gamma");
    EXPECT_EQ(probe["ui_color"], nlohmann::ordered_json::parse("[1, 2, 3, 4]"));
    EXPECT_EQ(d["objects"][1]["components"][0]["body_type"], "static");
    // Floats written as the shortest text that reads back as the same float.
    EXPECT_NE(d1.find("\"speed\": 0.1,"), std::string::npos) << d1;

    // A loaded dump reads the same after a round trip through the text.
    EXPECT_EQ(nlohmann::ordered_json::parse(d1), d);

    // Strings set by code may hold bytes that are not UTF-8; the dump still serialises.
    s1->find_path("b")->get<LoaderProbe>()->label = "bad\xff";
    // Declared outside the macro so that the text is still there for the check after it.
    std::string text_out;
    ASSERT_NO_THROW(text_out = dump_scene(*s1).dump(2));
    // The lone byte 0xFF becomes U+FFFD, the replacement character, which is EF BF BD in UTF-8. By
    // default the JSON library throws on invalid UTF-8.
    EXPECT_NE(text_out.find("\"label\": \"bad\xEF\xBF\xBD\""), std::string::npos);
}

TEST_F(SceneLoaderTest, DumpPathsTellSameNamedSiblingsApart) {
    // A template, a root that happens to be named like a second copy, two copies, and two
    // same-named children under one parent. Each copy's references point into the copy.
    const std::string text = R"({"objects": [
        {"name": "bot", "active": false, "components": [{"type": "LoaderProbe", "target": "bot/head",
            "body": "bot/head:RigidBody2D", "waypoints": ["bot/hand", "bot/hand"]}],
         "children": [{"name": "head", "components": [{"type": "RigidBody2D"}]}, {"name": "hand"}, {"name": "hand"}]},
        {"name": "bot#2"},
        {"name": "watcher", "components": [{"type": "LoaderProbe"}]}]})";
    auto scene = load(text);
    // The template is the only root with exactly this name at this point, so the lookup is
    // unambiguous. Once copies exist, three roots are called "bot".
    const GameObject& tmpl = *scene->find_path("bot");
    // Copies join the end of the roots, after "watcher", and keep the template's name.
    GameObject& first = scene->instantiate(tmpl, {1, 0, 0});
    GameObject& second = scene->instantiate(tmpl, {2, 0, 0});
    LoaderProbe& watcher = *scene->find_path("watcher")->get<LoaderProbe>();
    watcher.target = &second;
    watcher.peers = {first.get<LoaderProbe>(), second.get<LoaderProbe>()};
    // The children are "head", "hand" and "hand", so 2 is the second hand and 1 the first. Giving
    // them in reverse shows that the dump names the object referred to, not just the first with
    // that name.
    watcher.waypoints = {first.children()[2], first.children()[1]};
    EXPECT_EQ(first.name(), "bot");  // the names the game looks up stay as they are

    const nlohmann::ordered_json d = dump_scene(*scene);
    std::vector<std::string> paths;
    for (const auto& o : d["objects"]) paths.push_back(o["path"]);
    // A suffix counts up until the path is free. The first copy would be "bot#2", but a root
    // really has that name, so it becomes "bot#3" and the next "bot#4". Children are numbered
    // within their own parent, so "hand#2" comes up again in each copy.
    EXPECT_EQ(paths, (std::vector<std::string>{"bot", "bot/head", "bot/hand", "bot/hand#2", "bot#2", "watcher", "bot#3",
                                               "bot#3/head", "bot#3/hand", "bot#3/hand#2", "bot#4", "bot#4/head",
                                               "bot#4/hand", "bot#4/hand#2"}));
    // Takes an index into the list of paths above: 0 is the template, 5 the watcher and 10 the
    // second copy.
    const auto probe_at = [&](std::size_t i) { return d["objects"][i]["components"][0]; };
    EXPECT_EQ(probe_at(0)["target"], "bot/head");
    // The template's reference led to its own head. In the copy it leads to the copy's head, not
    // back to the template.
    EXPECT_EQ(probe_at(10)["target"], "bot#4/head");
    EXPECT_EQ(probe_at(10)["body"], "bot#4/head:RigidBody2D");
    // Both entries were written as "bot/hand" in the file. A path shared by several siblings finds
    // the first of them, so neither has a suffix.
    EXPECT_EQ(probe_at(10)["waypoints"], nlohmann::ordered_json::parse(R"(["bot#4/hand", "bot#4/hand"])"));
    EXPECT_EQ(probe_at(5)["target"], "bot#4");
    EXPECT_EQ(probe_at(5)["peers"], nlohmann::ordered_json::parse(R"(["bot#3:LoaderProbe", "bot#4:LoaderProbe"])"));
    EXPECT_EQ(probe_at(5)["waypoints"], nlohmann::ordered_json::parse(R"(["bot#3/hand#2", "bot#3/hand"])"));
    EXPECT_EQ(dump_scene(*scene).dump(2), d.dump(2));
}

TEST_F(SceneLoaderTest, LoadsFromFileAndReportsAMissingOne) {
    const fs::path file = dir / "scene.json";
    std::ofstream(file) << R"({"objects": [{"name": "only"}]})";
    SceneSource src = source();
    src.file = file;
    src.name = "";
    const auto scene = load_scene_file(*w.app, src);
    // The scene takes its name from the file name without the extension.
    EXPECT_EQ(scene->name(), "scene");
    EXPECT_TRUE(scene->find_path("only"));

    src.file = dir / "absent.json";
    try {
        load_scene_file(*w.app, src);
        // Reached only if the load does not throw, so that a silent success counts as a failure.
        ADD_FAILURE() << "expected SceneError";
    } catch (const SceneError& e) {
        EXPECT_NE(std::string(e.what()).find("absent.json"), std::string::npos) << e.what();
    }
}

}  // namespace

// With a file cache, each scene and prefab file is parsed once: later loads build from the kept
// documents even if the files change. A file that does not parse is not kept, so once mended it
// loads.
TEST_F(SceneLoaderTest, AFileCacheKeepsParsedFilesAndNotBrokenOnes) {
    const fs::path file = dir / "scene.json";
    prefab("part", R"({"object": {"name": "part"}})");
    std::ofstream(file) << R"({"objects": [{"name": "a", "prefab": "part"}]})";
    // The source keeps only a pointer to the cache, so the cache has to live as long as the loads
    // that use it.
    SceneFileCache files;
    SceneSource src = source();
    src.file = file;
    src.files = &files;
    EXPECT_TRUE(load_scene_file(*w.app, src)->find_path("a"));
    // Both files change on disk, each in a way that would show: a fresh read of the scene would
    // give "b", and a fresh read of the prefab would throw.
    std::ofstream(file) << R"({"objects": [{"name": "b"}]})";
    prefab("part", "not json");
    const auto again = load_scene_file(*w.app, src);
    EXPECT_TRUE(again->find_path("a")) << "built from the kept documents";
    EXPECT_FALSE(again->find_path("b"));

    const fs::path broken = dir / "broken.json";
    std::ofstream(broken) << "{";
    src.file = broken;
    EXPECT_THROW(load_scene_file(*w.app, src), SceneError);
    // Had the failed parse left an entry behind, the mended file would never be read.
    EXPECT_EQ(files.find(broken), nullptr);
    std::ofstream(broken) << R"({"objects": [{"name": "mended"}]})";
    // The same path and the same cache as the failed load; only the text on disk has changed.
    EXPECT_TRUE(load_scene_file(*w.app, src)->find_path("mended"));
}

// The cache keeps a scene file's expanded objects too: every later load builds the same scene as
// a load without the cache (prefabs, overrides and references into copies included), and a file
// whose build fails fails alike each time.
TEST_F(SceneLoaderTest, ScenesBuiltFromAFileCacheEqualThoseBuiltWithout) {
    // These are the game's own scenes, so the comparison covers real use of prefabs and overrides,
    // not just small made-up cases.
    const fs::path assets(RAGBRAWL_ASSET_DIR);
    for (const char* name : {"fight", "shop", "duel"}) {
        SceneSource src;
        src.file = assets / "scenes" / (std::string(name) + ".json");
        src.prefab_dir = assets / "prefabs";
        src.name = name;
        src.build_index = 0;
        // Every dump gets a new world, so nothing but the cache carries over between loads. The
        // scene is a temporary that is gone before the world is.
        auto dump_of = [&](SceneFileCache* files) {
            TestWorld fresh;
            src.files = files;
            return dump_scene(*load_scene_file(*fresh.app, src)).dump();
        };
        // The yardstick: no cache takes part in this load.
        const std::string plain = dump_of(nullptr);
        SceneFileCache files;
        EXPECT_EQ(dump_of(&files), plain) << name << ", first load";
        // The second call with the same cache. If the build had altered the kept expansion, for
        // instance by applying an override to it, the dumps would differ here.
        EXPECT_EQ(dump_of(&files), plain) << name << ", from the kept expansion";
    }

    const fs::path file = dir / "bad_field.json";
    // The text is valid JSON, so parsing succeeds and the files can be kept. Only building fails,
    // when the camera's size turns out to be a word.
    prefab("part", R"({"object": {"name": "part", "components": [{"type": "Camera", "orthographic_size": "wide"}]}})");
    std::ofstream(file) << R"({"objects": [{"name": "a", "prefab": "part"}]})";
    SceneFileCache files;
    SceneSource src = source();
    src.file = file;
    src.files = &files;
    std::vector<std::string> errors;
    // The first round parses the files, and the second works from what the cache has kept. Both
    // must end in the same error.
    for (int i = 0; i < 2; ++i) {
        try {
            load_scene_file(*w.app, src);
            ADD_FAILURE() << "expected SceneError";
        } catch (const SceneError& e) {
            errors.emplace_back(e.what());
        }
    }
    // Stops the test here if a load went through, since the lines below index both messages.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], errors[1]);
    // The object is named "a", as the scene calls it, although the bad field stands in the prefab
    // under the name "part".
    EXPECT_NE(errors[0].find("object \"a\", component Camera, field \"orthographic_size\""), std::string::npos)
        << errors[0];
}
