// Snapshots of a running scene: restoring one gives back exactly the state saved, so a game that
// goes back some frames and plays them again with the same inputs ends where the plain run ends.
#include "platform/core/snapshot.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "main/autopilot.hpp"
#include "main/rollback_check.hpp"
#include "platform/core/scene_dump.hpp"
#include "platform/services/physics.hpp"
#include "platform/services/rendering.hpp"
#include "process_support.hpp"
#include "test_support.hpp"

using namespace ragbrawl;
namespace fs = std::filesystem;

namespace {

std::string dump_of(Scene& scene) { return dump_scene(scene).dump(1); }

// Empty when equal, else the first line that differs in each: dumps run to thousands of lines.
std::string first_difference(const std::string& a, const std::string& b) {
    if (a == b) return {};
    std::size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    const std::size_t line = a.rfind('\n', at == 0 ? 0 : at - 1);
    const std::size_t from = line == std::string::npos ? 0 : line + 1;
    auto line_of = [&](const std::string& s) { return s.substr(from, s.find('\n', from) - from); };
    return "line " + std::to_string(std::count(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(from), '\n') + 1) +
           ": \"" + line_of(a) + "\" against \"" + line_of(b) + "\"";
}

// A game scene driven the way a player would, frame by frame.
struct Piloted {
    explicit Piloted(int scene, std::uint32_t seed = 3) : world(seed) { world.load_game_scene(scene); }
    void frame(RollbackCheck* check = nullptr) {
        InputState input;
        pilot.drive(world.scene(), frames, input);
        if (check) check->before_frame(*world.app, kDt, input, false);
        world.app->input().begin_frame(input);
        world.app->run_frame(kDt);
        if (check) check->after_frame(*world.app);
        ++frames;
    }
    void frames_of(int n, RollbackCheck* check = nullptr) {
        for (int i = 0; i < n; ++i) frame(check);
    }
    static constexpr float kDt = 1.0f / 60.0f;
    TestWorld world;
    Autopilot pilot;
    std::uint64_t frames = 0;
};

struct SceneCase {
    const char* name;
    int index;
};
void PrintTo(const SceneCase& c, std::ostream* os) { *os << c.name; }

// The fight (bots coming in, coins, severed limbs, slow motion), the shop and the duel.
const SceneCase kScenes[] = {{"fight", 0}, {"shop", 1}, {"duel", 2}};

class SnapshotScenes : public ::testing::TestWithParam<SceneCase> {};

TEST_P(SnapshotScenes, RestoreGivesBackTheSavedStateAndPlaysOnAsIfNeverLeft) {
    Piloted run(GetParam().index);
    Piloted plain(GetParam().index);
    run.frames_of(180);
    plain.frames_of(180);
    AppSnapshot saved;
    run.world.app->save_state(saved);
    const std::string at_save = dump_of(run.world.scene());
    Autopilot pilot_at_save = run.pilot;

    // Objects come and go (in the shop too, where nothing moves by itself), bodies move, calls
    // fall due.
    Scene& scene = run.world.scene();
    scene.destroy(*scene.roots().back());
    scene.create_object("after the save").add<SpriteRenderer>();
    run.frames_of(240);
    ASSERT_FALSE(first_difference(dump_of(scene), at_save).empty());
    run.world.app->restore_state(saved);
    run.pilot = pilot_at_save;
    run.frames = 180;
    EXPECT_EQ(first_difference(dump_of(scene), at_save), "");

    // Bodies, contacts with their warm starts, delayed calls and the generator came back too.
    run.frames_of(120);
    plain.frames_of(120);
    EXPECT_EQ(first_difference(dump_of(scene), dump_of(plain.world.scene())), "");
}

TEST_P(SnapshotScenes, GoingBackEightFramesEveryFrameEndsWhereThePlainRunEnds) {
    Piloted plain(GetParam().index);
    Piloted rolled(GetParam().index);
    RollbackCheck check(8);
    plain.frames_of(600);
    rolled.frames_of(600, &check);
    EXPECT_GT(check.rollbacks(), 300u) << "frames were hardly ever played again";
    EXPECT_EQ(first_difference(dump_of(rolled.world.scene()), dump_of(plain.world.scene())), "");
    EXPECT_EQ(rolled.world.app->random().upto(1000000), plain.world.app->random().upto(1000000));
}

INSTANTIATE_TEST_SUITE_P(Scenes, SnapshotScenes, ::testing::ValuesIn(kScenes),
                         [](const auto& info) { return std::string(info.param.name); });

// Every registered class: each described field changed after the save comes back with the
// restore. A class whose copy leaves part of itself behind fails here by name.
// Returns false for a kind of field it leaves as it is.
bool change(const Field& f, GameObject& self) {
    using namespace field_types;
    const FieldType* t = f.type;
    if (t == &kBool) {
        auto& v = *static_cast<bool*>(f.ptr);
        v = !v;
    } else if (t == &kInt32) {
        *static_cast<std::int32_t*>(f.ptr) += 3;
    } else if (t == &kChoice) {
        auto& v = *static_cast<int*>(f.ptr);
        v = (v + 1) % static_cast<int>(f.choices().size());
    } else if (t == &kFloat) {
        *static_cast<float*>(f.ptr) += 1.5f;
    } else if (t == &kString) {
        *static_cast<std::string*>(f.ptr) += "-changed";
    } else if (t == &kVec2) {
        static_cast<Vec2*>(f.ptr)->x += 2;
    } else if (t == &kVec3) {
        static_cast<Vec3*>(f.ptr)->y += 2;
    } else if (t == &kColor) {
        static_cast<Color*>(f.ptr)->g += 0.25f;
    } else if (t == &kColor32) {
        static_cast<Color32*>(f.ptr)->b ^= 0x40;
    } else if (t == &kObjectRef) {
        *static_cast<ObjRef*>(f.ptr) = ObjRef(&self);
    } else if (t == &kObjectRefList) {
        static_cast<std::vector<ObjRef>*>(f.ptr)->push_back(ObjRef(&self));
    } else if (t == &kStringList) {
        static_cast<std::vector<std::string>*>(f.ptr)->push_back("changed");
    } else if (t == &kFloatList) {
        static_cast<std::vector<float>*>(f.ptr)->push_back(7);
    } else if (t == &kComponentRefList) {
        f.ref_list().resize(f.ptr, f.ref_list().size(f.ptr) + 1);
    } else {
        return false;  // a single component reference: no component of its class need exist here
    }
    return true;
}

class SnapshotClasses : public ::testing::TestWithParam<std::string> {};

TEST_P(SnapshotClasses, EveryDescribedFieldComesBack) {
    TestWorld w;
    const ComponentType* type = w.registry.find(GetParam());
    ASSERT_NE(type, nullptr);
    // Switched off: no hook of the class runs, the copy alone is tested.
    GameObject& holder = w.make("holder");
    holder.set_active(false);
    GameObject& o = w.make("o", &holder);
    Component& c = o.add(*type);
    AppSnapshot saved;
    w.app->save_state(saved);
    const std::string at_save = dump_of(w.scene());
    bool changed = false;
    for (const Field& f : type->fields_of(c)) changed |= change(f, o);
    if (changed) {
        ASSERT_NE(dump_of(w.scene()), at_save);
    }
    w.app->restore_state(saved);
    EXPECT_EQ(first_difference(dump_of(w.scene()), at_save), "");
}

std::vector<std::string> registered_classes() {
    ComponentRegistry r;
    register_all_components(r);
    return r.names();
}

INSTANTIATE_TEST_SUITE_P(Registered, SnapshotClasses, ::testing::ValuesIn(registered_classes()),
                         [](const auto& info) { return info.param; });

// Boxes on a floor, all destroyed after the save and the scene filled with others: more than the
// scene keeps for reuse, so some instances come back at new addresses and Box2D's pointers to
// them must follow, or its contact filter and the contact hooks read freed memory.
struct BoxPile {
    static constexpr int kBoxes = 48;
    TestWorld w;
    std::vector<ObjRef> boxes;
    BoxPile() {
        GameObject& floor = w.make("floor");
        floor.set_position({0, -0.5f, 0});
        floor.add<RigidBody2D>().body_type = RigidBody2D::Static;
        floor.add<Collider2D>().size = {40, 1};
        for (int i = 0; i < kBoxes; ++i) boxes.push_back(&add_box("box", i));
    }
    GameObject& add_box(const std::string& name, int i) {
        GameObject& box = w.make(name);
        box.set_position({static_cast<float>(i % 12) * 1.2f - 7, 0.6f + static_cast<float>(i / 12) * 1.1f, 0});
        box.add<RigidBody2D>();
        box.add<Collider2D>();
        return box;
    }
};

TEST(Snapshot, ObjectsDestroyedSinceComeBackAndObjectsCreatedSinceAreGone) {
    BoxPile run, plain;
    run.w.seconds(0.5f);
    plain.w.seconds(0.5f);
    AppSnapshot saved;
    run.w.app->save_state(saved);
    for (const ObjRef& b : run.boxes) run.w.scene().destroy(*b);
    run.w.frames(1);
    std::vector<ObjRef> since;
    for (int i = 0; i < 10; ++i) since.push_back(&run.add_box("late", i));
    run.w.frames(30);
    ASSERT_FALSE(run.boxes.front());

    run.w.app->restore_state(saved);
    for (const ObjRef& b : run.boxes) EXPECT_TRUE(b) << "a box destroyed after the save is back";
    for (const ObjRef& l : since) EXPECT_FALSE(l) << "an object created after the save is gone";
    EXPECT_EQ(physics_of(run.w.scene()).body_count(), physics_of(plain.w.scene()).body_count());
    run.w.seconds(1.5f);
    plain.w.seconds(1.5f);
    EXPECT_EQ(first_difference(dump_of(run.w.scene()), dump_of(plain.w.scene())), "");
}

TEST(Snapshot, RefusesAnotherSceneAndAnEmptySnapshot) {
    TestWorld a, b;
    AppSnapshot empty;
    EXPECT_THROW(a.app->restore_state(empty), std::logic_error);
    AppSnapshot of_a;
    a.app->save_state(of_a);
    EXPECT_THROW(b.app->restore_state(of_a), std::logic_error);
    a.app->adopt_scene(a.app->make_empty_scene("next", 0));
    EXPECT_THROW(a.app->restore_state(of_a), std::logic_error) << "the scene it was saved of is gone";
}

// The option on the command line: every line the plain run prints (a digest of the state after
// every frame among them), and its final dump, again.
class RollbackCli : public ::testing::TestWithParam<SceneCase> {
protected:
    fs::path dir =
        fs::temp_directory_path() / ("ragbrawl-rollback-" + std::to_string(::getpid()) + "-" + GetParam().name);
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    RunResult run(const std::string& name, const std::string& extra) {
        const fs::path data = dir / (name + "-data");
        return run_shell("env -u DISPLAY -u WAYLAND_DISPLAY " + shell_quote(RAGBRAWL_BINARY) +
                             " --headless --autopilot --seconds 12 --seed 5 --hash-every 1 --scene " +
                             std::to_string(GetParam().index) + " --data-dir " + shell_quote(data.string()) +
                             " --dump-state " + shell_quote((dir / (name + ".json")).string()) + " " + extra,
                         dir / (name + ".out"), dir / (name + ".err"), std::chrono::seconds(300));
    }
};

TEST_P(RollbackCli, LinesAndDumpEqualThePlainRun) {
    const RunResult plain = run("plain", "");
    const RunResult rolled = run("rolled", "--rollback-check 8");
    ASSERT_EQ(plain.code, 0) << plain.err;
    ASSERT_EQ(rolled.code, 0) << rolled.err;
    EXPECT_NE(plain.out.find("frame 720 hash "), std::string::npos) << plain.out;
    EXPECT_EQ(rolled.out, plain.out);
    EXPECT_EQ(slurp(dir / "rolled.json"), slurp(dir / "plain.json"));
    EXPECT_NE(rolled.err.find("rollback check: "), std::string::npos) << rolled.err;
}

INSTANTIATE_TEST_SUITE_P(Scenes, RollbackCli, ::testing::ValuesIn(kScenes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RollbackCliUsage, RefusesNoFramesAndAWindowRun) {
    for (const char* args : {"--headless --rollback-check 0", "--headless --rollback-check x", "--rollback-check 4"}) {
        const fs::path out = fs::temp_directory_path() / ("ragbrawl-rollback-usage-" + std::to_string(::getpid()));
        const RunResult r =
            run_shell("env -u DISPLAY -u WAYLAND_DISPLAY " + shell_quote(RAGBRAWL_BINARY) + " " + args, out, out);
        fs::remove(out);
        EXPECT_NE(r.code, 0) << args;
        EXPECT_NE(r.out.find("--rollback-check"), std::string::npos) << args << ": " << r.out;
    }
}

}  // namespace
