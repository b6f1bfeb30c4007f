// The runtime's promises: lifecycle order, delayed calls, template copies, deferred destroy,
// weak handles and fault containment.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/services/rendering.hpp"
#include "platform/services/ui.hpp"
#include "test_support.hpp"

using namespace ragbrawl;

namespace {

// Records every hook into a shared journal.
struct Journal {
    std::vector<std::string> lines;
    int index_of(const std::string& s) const {
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i] == s) return static_cast<int>(i);
        return -1;
    }
};
Journal* g_journal = nullptr;  // test-only wiring; reset by each test's fixture

class Probe : public Component {
public:
    static constexpr const char* kTypeName = "Probe";
    std::string label;
    ObjRef other;
    Ref<Probe> peer;
    std::int32_t ticks = 0;

    template <class V>
    void describe(V& v) {
        v.field("label", label);
        v.field("other", other);
        v.field("peer", peer);
        v.field("ticks", ticks);
        v.step("Tick", &Probe::Tick);
        v.step("Use_Peer", &Probe::Use_Peer);
    }
    void note(const std::string& what) {
        if (g_journal) g_journal->lines.push_back(label + ":" + what);
    }
    void on_create() override { note("create"); }
    void on_start() override { note("start"); }
    void on_frame() override {
        if (frames++ == 0) note("frame");
    }
    void on_fixed_step() override {
        if (steps++ == 0) note("fixed");
    }
    void on_destroy() override { note("destroy"); }
    void Tick() {
        ++ticks;
        note("tick@" + std::to_string(scene().game_time()));
    }
    void Use_Peer() {
        note("before");
        peer->ticks += 1;  // throws when the peer is gone
        note("after");
    }
    void Not_A_Step() { note("not a step"); }
    int frames = 0, steps = 0;
};

// A class derived from another registered one: lookups of the base class must find it.
class SubProbe : public Probe {
public:
    static constexpr const char* kTypeName = "SubProbe";
};

struct RuntimeTest : ::testing::Test {
    TestWorld w;
    Journal journal;
    RuntimeTest() {
        w.registry.add<Probe>();
        w.registry.add<SubProbe>();
        g_journal = &journal;
    }
    ~RuntimeTest() override { g_journal = nullptr; }
    Probe& probe(GameObject& o, const std::string& label) {
        auto& p = o.add<Probe>();
        p.label = label;
        return p;
    }
};

TEST_F(RuntimeTest, LoadedSceneRunsEveryCreationBeforeAnyStartAndStartBeforeFirstStep) {
    const std::string json = R"({"objects": [
        {"name": "a", "components": [{"type": "Probe", "label": "a"}],
         "children": [{"name": "b", "components": [{"type": "Probe", "label": "b"}]}]},
        {"name": "c", "components": [{"type": "Probe", "label": "c"}]}]})";
    w.load(json);
    for (const char* l : {"a", "b", "c"}) EXPECT_GE(journal.index_of(std::string(l) + ":create"), 0) << l;
    EXPECT_EQ(journal.index_of("a:start"), -1) << "no first-enabled hook during the load";
    w.frames(3);
    const int last_create =
        std::max({journal.index_of("a:create"), journal.index_of("b:create"), journal.index_of("c:create")});
    for (const char* l : {"a", "b", "c"}) {
        const std::string s(l);
        EXPECT_LT(last_create, journal.index_of(s + ":start")) << s;
        EXPECT_LT(journal.index_of(s + ":start"), journal.index_of(s + ":fixed")) << s;
        EXPECT_LT(journal.index_of(s + ":start"), journal.index_of(s + ":frame")) << s;
    }
}

TEST_F(RuntimeTest, ComponentAddedAtRunTimeIsCreatedInsideTheAddAndStartsBeforeItsFirstFrame) {
    GameObject& o = w.make("o");
    w.frames(1);
    const std::size_t before = journal.lines.size();
    Probe& p = o.add<Probe>();
    ASSERT_EQ(journal.lines.size(), before + 1) << "the creation hook ran inside the add";
    EXPECT_EQ(journal.lines.back(), ":create");
    p.label = "late";
    w.frames(2);
    ASSERT_GE(journal.index_of("late:start"), 0);
    EXPECT_LT(journal.index_of("late:start"), journal.index_of("late:frame"));
}

TEST_F(RuntimeTest, DelayedCallsRunOnScaledGameTime) {
    GameObject& o = w.make("o");
    Probe& p = probe(o, "p");
    w.frames(1);
    p.invoke("Tick", 0.5f);
    w.app->set_time_scale(0.5f);
    w.seconds(0.9f);
    EXPECT_EQ(p.ticks, 0) << "0.9 s of real time at half speed is only 0.45 s of game time";
    w.seconds(0.2f);
    EXPECT_EQ(p.ticks, 1);

    p.invoke("Tick", 0.1f);
    w.app->set_time_scale(0);
    w.seconds(2);
    EXPECT_EQ(p.ticks, 1) << "a paused game runs no delayed call";
    w.app->set_time_scale(1);
    w.seconds(0.2f);
    EXPECT_EQ(p.ticks, 2);

    // Due exactly at the end of a frame (1/16 s frames add up exactly): it runs in that frame.
    const double due = w.scene().game_time() + 0.125;
    p.invoke("Tick", 0.125f);
    w.frames(1, 0.0625f);
    EXPECT_EQ(p.ticks, 2);
    w.frames(1, 0.0625f);
    ASSERT_EQ(w.scene().game_time(), due);
    EXPECT_EQ(p.ticks, 3);

    // No delay at all is due at once, even while paused.
    w.app->set_time_scale(0);
    p.invoke("Tick", 0);
    w.frames(1);
    EXPECT_EQ(p.ticks, 4);
}

// A clock that runs backwards or on NaN would break every timer: the runtime keeps its scale.
TEST_F(RuntimeTest, TimeScaleRefusesNaNInfiniteAndNegativeValues) {
    w.app->set_time_scale(0.5f);
    for (const float bad : {std::nanf(""), -0.5f, -INFINITY, INFINITY}) {
        w.app->set_time_scale(bad);
        EXPECT_EQ(w.app->time_scale(), 0.5f) << bad;
    }
    w.frames(1);
    EXPECT_FLOAT_EQ(w.app->frame_delta(), 0.5f / 60.0f);
    int refusals = 0;
    for (const std::string& l : w.app->log_lines()) refusals += l.find("time scale") != std::string::npos;
    EXPECT_EQ(refusals, 1) << "logged once";
    w.app->set_time_scale(0);
    EXPECT_EQ(w.app->time_scale(), 0) << "a pause is a valid scale";
}

TEST_F(RuntimeTest, EqualDueTimesRunInSchedulingOrder) {
    GameObject& o = w.make("o");
    Probe& a = probe(o, "a");
    Probe& b = probe(o, "b");
    w.frames(1);
    b.invoke("Tick", 0.25f);
    a.invoke("Tick", 0.25f);
    w.seconds(0.5f);
    ASSERT_EQ(a.ticks, 1);
    ASSERT_EQ(b.ticks, 1);
    int first_b = -1, first_a = -1;
    for (std::size_t i = 0; i < journal.lines.size(); ++i) {
        if (journal.lines[i].rfind("b:tick", 0) == 0 && first_b < 0) first_b = static_cast<int>(i);
        if (journal.lines[i].rfind("a:tick", 0) == 0 && first_a < 0) first_a = static_cast<int>(i);
    }
    EXPECT_LT(first_b, first_a);
}

// A step named by its member is the described step: the same one the name finds, queued in one
// order with calls by name; a member the class does not describe is logged and never runs.
TEST_F(RuntimeTest, AStepNamedByItsMemberIsTheDescribedStep) {
    GameObject& o = w.make("o");
    Probe& a = probe(o, "a");
    Probe& b = probe(o, "b");
    EXPECT_EQ(a.type().find_step(&Probe::Tick), a.type().find_step("Tick"));
    EXPECT_EQ(a.type().find_step(&Probe::Use_Peer), a.type().find_step("Use_Peer"));
    EXPECT_NE(a.type().find_step(&Probe::Tick), a.type().find_step(&Probe::Use_Peer));
    w.frames(1);
    b.invoke(&Probe::Tick, 0.25f);
    a.invoke("Tick", 0.25f);
    b.invoke("Tick", 0.25f);
    a.invoke(&Probe::Tick, 0.25f);
    a.invoke(&Probe::Not_A_Step, 0.1f);
    w.seconds(0.5f);
    std::vector<std::string> ticks;
    for (const std::string& l : journal.lines)
        if (l.find("tick") != std::string::npos || l.find("not a step") != std::string::npos)
            ticks.push_back(l.substr(0, 6));
    EXPECT_EQ(ticks, (std::vector<std::string>{"b:tick", "a:tick", "b:tick", "a:tick"}));
    int refusals = 0;
    for (const std::string& l : w.app->log_lines())
        refusals += l.find("Probe does not describe that member") != std::string::npos;
    EXPECT_EQ(refusals, 1);
}

TEST_F(RuntimeTest, RemovingTheComponentOrDestroyingItsObjectCancelsPendingCalls) {
    GameObject& o1 = w.make("o1");
    GameObject& o2 = w.make("o2");
    Probe& removed = probe(o1, "removed");
    Probe& doomed = probe(o2, "doomed");
    w.frames(1);
    removed.invoke("Tick", 0.2f);
    doomed.invoke("Tick", 0.2f);
    w.scene().remove_component(removed);
    w.scene().destroy(o2);
    w.seconds(0.5f);
    for (const std::string& l : journal.lines) EXPECT_EQ(l.find("tick"), std::string::npos) << l;
    EXPECT_EQ(w.scene().find("o2"), nullptr);
}

TEST_F(RuntimeTest, DestroyIsDeferredToTheEndOfTheFrameAndTakesTheSubtree) {
    GameObject& parent = w.make("parent");
    GameObject& child = w.make("child", &parent);
    probe(child, "child");
    const ObjRef child_ref = child.ref();
    w.frames(1);
    w.scene().destroy(parent);
    EXPECT_TRUE(child_ref) << "still there until the frame ends";
    w.frames(1);
    EXPECT_FALSE(child_ref);
    EXPECT_EQ(w.scene().find_path("parent/child"), nullptr);
    EXPECT_GE(journal.index_of("child:destroy"), 0);
}

TEST_F(RuntimeTest, InstantiateRemapsHandlesIntoTheCopyAndKeepsOutsideOnes) {
    GameObject& shared = w.make("shared");
    Probe& outside = probe(shared, "outside");
    GameObject& tmpl = w.make("tmpl");
    GameObject& part = w.make("part", &tmpl);
    Probe& root_probe = probe(tmpl, "tmpl-root");
    Probe& part_probe = probe(part, "tmpl-part");
    tmpl.set_active(false);
    root_probe.other = part.ref();
    root_probe.peer = Ref<Probe>(&part_probe);
    part_probe.other = shared.ref();
    part_probe.peer = Ref<Probe>(&outside);
    w.frames(1);
    const std::size_t before = journal.lines.size();

    GameObject& copy = w.scene().instantiate(tmpl, {3, 4, 0});
    EXPECT_FALSE(copy.active_self()) << "a copy of an inactive template stays off";
    EXPECT_EQ(journal.lines.size(), before) << "no hooks run for an inactive copy";
    copy.set_active(true);
    EXPECT_EQ(journal.lines.size(), before + 2) << "switching on creates both components at once";

    auto* cr = copy.get<Probe>();
    GameObject* cpart = copy.child("part");
    ASSERT_TRUE(cr && cpart);
    EXPECT_EQ(cr->other.get(), cpart);
    EXPECT_EQ(cr->peer.get(), cpart->get<Probe>());
    EXPECT_EQ(cpart->get<Probe>()->other.get(), &shared);
    EXPECT_EQ(cpart->get<Probe>()->peer.get(), &outside);
    EXPECT_EQ(root_probe.other.get(), &part) << "the template is untouched";
    EXPECT_FLOAT_EQ(copy.position().x, 3);
    EXPECT_FLOAT_EQ(copy.position().y, 4);
}

// Hit flashes come and go by the hundred in a pile: every removed instance, whether removed alone
// or with its object, comes back for a later add of its class, in the state of a new one.
TEST_F(RuntimeTest, RemovedComponentsComeBackForLaterAddsOfTheirClassFresh) {
    constexpr int kMany = 100;
    GameObject& holder = w.make("holder");
    std::vector<GameObject*> parts;
    for (int i = 0; i < kMany / 2; ++i) parts.push_back(&w.make("part " + std::to_string(i), &holder));
    w.frames(1);
    std::vector<const Component*> first;
    for (int i = 0; i < kMany; ++i) {
        Probe& p = probe(*parts[static_cast<std::size_t>(i % (kMany / 2))], "first " + std::to_string(i));
        p.ticks = 7;
        first.push_back(&p);
        if (i < kMany / 2) w.scene().remove_component(p);
    }
    w.frames(1);
    w.scene().destroy(holder);  // the other half goes with the objects
    w.frames(1);
    // The children's destroy hooks came in the children's order.
    EXPECT_LT(journal.index_of("first 50:destroy"), journal.index_of("first 51:destroy"));
    EXPECT_LT(journal.index_of("first 51:destroy"), journal.index_of("first 99:destroy"));
    std::sort(first.begin(), first.end());
    GameObject& again = w.make("again");
    for (int i = 0; i < kMany; ++i) {
        const std::size_t before = journal.lines.size();
        Probe& p = again.add<Probe>();
        EXPECT_TRUE(std::binary_search(first.begin(), first.end(), static_cast<const Component*>(&p))) << i;
        EXPECT_EQ(p.ticks, 0) << i;
        EXPECT_TRUE(p.label.empty()) << i;
        EXPECT_TRUE(p.alive()) << i;
        ASSERT_EQ(journal.lines.size(), before + 1) << "its creation hook ran again: " << i;
    }
    EXPECT_EQ(w.scene().components_of<Probe>().size(), static_cast<std::size_t>(kMany));
}

TEST_F(RuntimeTest, ComponentsOfAClassComeInCreationOrderWithoutRemovedOnes) {
    GameObject& a = w.make("a");
    probe(a, "first");
    a.add<Camera>();
    GameObject& b = w.make("b");
    Probe& second = probe(b, "second");
    probe(w.make("c"), "third");
    auto labels = [&] {
        std::vector<std::string> out;
        for (SlotId id : w.scene().components_of<Probe>()) {
            const auto* p = static_cast<const Probe*>(w.scene().component_at(id));
            out.push_back(p ? p->label : "<freed slot>");
        }
        return out;
    };
    EXPECT_EQ(labels(), (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_EQ(w.scene().components_of<Camera>().size(), 1u);
    EXPECT_TRUE(w.scene().components_of<Text>().empty()) << "a class with no instance";

    w.scene().remove_component(second);
    w.scene().destroy(a);
    w.frames(1);
    GameObject& copy = w.scene().instantiate(b, {0, 0, 0});
    probe(copy, "added");
    EXPECT_EQ(labels(), (std::vector<std::string>{"third", "added"}));
    EXPECT_TRUE(w.scene().components_of<Camera>().empty());
}

TEST_F(RuntimeTest, LookupsByClassFindInstancesOfDerivedClassesAndOnlyThose) {
    GameObject& o = w.make("o");
    Camera& camera = o.add<Camera>();
    SubProbe& sub = o.add<SubProbe>();
    Probe& plain = probe(o, "plain");
    EXPECT_EQ(o.get<Probe>(), &sub) << "the first component that is a Probe";
    EXPECT_EQ(o.get<SubProbe>(), &sub);
    EXPECT_EQ(o.get_all<Probe>(), (std::vector<Probe*>{&sub, &plain}));
    EXPECT_EQ(o.get<Component>(), &camera) << "a class that is not registered";
    EXPECT_EQ(probe(w.make("p"), "alone").object().get<SubProbe>(), nullptr);
    std::vector<Probe*> walked;
    w.scene().for_each<Probe>([&](Probe& p) { walked.push_back(&p); });
    EXPECT_EQ(walked.size(), 3u);
    EXPECT_EQ(walked[0], &sub);

    // Either order of registration marks the subclass, and only it.
    for (const bool base_first : {true, false}) {
        ComponentRegistry r;
        if (base_first) r.add<Probe>();
        r.add<SubProbe>();
        if (!base_first) r.add<Probe>();
        r.add<Camera>();
        EXPECT_TRUE(r.of<SubProbe>().derived) << base_first;
        EXPECT_FALSE(r.of<Probe>().derived) << base_first;
        EXPECT_FALSE(r.of<Camera>().derived) << base_first;
    }
}

TEST_F(RuntimeTest, ForEachWhoseCallbackAddsComponentsVisitsTheOnesThereWhenItStarted) {
    // Enough additions that the list of components has to move while it is walked.
    GameObject& o = w.make("o");
    for (const char* l : {"a", "b", "c"}) probe(o, l);
    std::vector<std::string> seen;
    w.scene().for_each<Probe>([&](Probe& p) {
        seen.push_back(p.label);
        for (int i = 0; i < 300; ++i) probe(w.make("spawned"), "new");
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(w.scene().components_of<Probe>().size(), 903u);
}

TEST_F(RuntimeTest, MissingReferenceStopsTheStepThereAndLogsOnce) {
    GameObject& a = w.make("a");
    GameObject& b = w.make("b");
    Probe& user = probe(a, "user");
    user.peer = Ref<Probe>(&probe(b, "peer"));
    w.frames(1);
    w.scene().destroy(b);
    w.frames(1);
    user.invoke("Use_Peer", 0);
    user.invoke("Use_Peer", 0);
    w.frames(2);
    int before = 0, after = 0, faults = 0;
    for (const std::string& l : journal.lines) {
        before += l == "user:before";
        after += l == "user:after";
    }
    for (const std::string& l : w.app->log_lines()) faults += l.find("Use_Peer") != std::string::npos;
    EXPECT_EQ(before, 2) << "what ran before the gap stays done";
    EXPECT_EQ(after, 0);
    EXPECT_EQ(faults, 1) << "one log line per component and step";
}

TEST_F(RuntimeTest, LookupsByNameChildAndParent) {
    GameObject& root = w.make("root");
    GameObject& kid = w.make("kid", &root);
    GameObject& hidden = w.make("hidden");
    hidden.set_active(false);
    probe(root, "r");
    EXPECT_EQ(w.scene().find("kid"), &kid);
    EXPECT_EQ(w.scene().find("hidden"), nullptr) << "lookup by name finds active objects only";
    EXPECT_EQ(w.scene().find_path("hidden"), &hidden);
    EXPECT_EQ(root.child("kid"), &kid);
    EXPECT_EQ(root.child("nope"), nullptr);
    EXPECT_EQ(kid.get_in_parent<Probe>(), root.get<Probe>());
    EXPECT_EQ(kid.path(), "root/kid");
}

TEST_F(RuntimeTest, ChildrenFollowTheirParentsTransform) {
    GameObject& root = w.make("root");
    GameObject& kid = w.make("kid", &root);
    kid.set_local_position({1, 0, 0});
    root.set_position({10, 5, 0});
    root.set_rotation(mathx::kPi / 2);
    root.set_local_scale({2, 2, 1});
    EXPECT_NEAR(kid.position().x, 10, 1e-5);
    EXPECT_NEAR(kid.position().y, 7, 1e-5);
    kid.set_position({0, 0, 0});
    EXPECT_NEAR(kid.position().x, 0, 1e-5);
    EXPECT_NEAR(kid.position().y, 0, 1e-5);
}

}  // namespace

namespace {

// What reached the log's sink (a terminal, in the game).
struct SinkLines {
    std::vector<std::string> lines;
    explicit SinkLines(App& app) {
        app.set_log_sink([this](std::string_view l) { lines.emplace_back(l); });
    }
};

}  // namespace

// A flood of one message (a replay tapping a missing button) costs a few lines per second, not a
// line per tap: the first few verbatim, then a count when each second ends; a line that went
// quiet for a second is written out again.
TEST_F(RuntimeTest, RepeatedLogLinesAreSummarisedOncePerSecond) {
    SinkLines sink(*w.app);
    const std::string gone = "tap ignored: no active UI object \"gone\"";
    const std::string other = "tap ignored: no active UI object \"other\"";
    std::vector<std::string> expected(SceneHost::kLogBurst, gone);
    w.input.taps.assign(1'000'000, "gone");
    w.input.taps.emplace_back("other");
    w.frames(1);
    expected.push_back(other);
    EXPECT_EQ(sink.lines, expected);
    w.seconds(1.0f);
    expected.push_back("... 999,990 more: " + gone);
    EXPECT_EQ(sink.lines, expected);

    // A flood that goes on is summarised each second, never written out again, and every repeat
    // is counted.
    sink.lines.clear();
    for (int i = 0; i < 3 * 60; ++i) {
        w.input.taps = {"gone", "gone"};
        w.frames(1);
    }
    w.seconds(1.1f);
    std::uint64_t counted = 0;
    for (const std::string& l : sink.lines) {
        ASSERT_EQ(l.rfind("... ", 0), 0u) << l;
        EXPECT_NE(l.find(" more: " + gone), std::string::npos) << l;
        counted += std::stoull(l.substr(4));
    }
    EXPECT_EQ(counted, 360u);
    EXPECT_LE(sink.lines.size(), 4u);

    // Quiet for a whole second: the next ones are news again, and a few a second all show.
    w.seconds(2.0f);
    sink.lines.clear();
    for (int i = 0; i < 3; ++i) {
        w.input.taps = {"gone"};
        w.frames(10);
    }
    EXPECT_EQ(sink.lines, std::vector<std::string>(3, gone));
    // The in-memory log holds the same lines.
    EXPECT_EQ(w.app->log_lines().back(), gone);
}

// A flood of many different lines: the first kinds of the second are written, the rest only
// counted, so the cost stays bounded and nothing goes uncounted.
TEST_F(RuntimeTest, AFloodOfManyKindsOfLinesIsBoundedAndCounted) {
    SinkLines sink(*w.app);
    const std::size_t kinds = SceneHost::kMaxLogKinds + 44;
    const std::size_t rounds = SceneHost::kLogBurst + 2;
    for (std::size_t round = 0; round < rounds; ++round)
        for (std::size_t i = 0; i < kinds; ++i) w.app->log("line " + std::to_string(i));
    w.app->end_log_interval();
    std::uint64_t counted = 0;  // lines written, plus the repeats the summaries count
    for (const std::string& l : sink.lines) counted += l.rfind("... ", 0) == 0 ? std::stoull(l.substr(4)) : 1;
    EXPECT_EQ(counted, rounds * kinds) << "every line is either written or counted";
    EXPECT_EQ(sink.lines.size(), (SceneHost::kLogBurst + 1) * SceneHost::kMaxLogKinds + 1);
    EXPECT_EQ(sink.lines[SceneHost::kMaxLogKinds - 1], "line " + std::to_string(SceneHost::kMaxLogKinds - 1));
    EXPECT_EQ(sink.lines.end()[-2], "... 2 more: line " + std::to_string(SceneHost::kMaxLogKinds - 1));
    EXPECT_EQ(sink.lines.back(), "... 528 more lines of other kinds (past 256 kinds in a second)");
}

// A world too dense to simulate in time stops the run with a reason instead of hanging: a
// physics step over a second in three frames in a row. A slow frame now and then does not.
TEST_F(RuntimeTest, PhysicsSlowerThanASecondInThreeFramesInARowStopsTheRun) {
    double now = 0;
    double step_cost = 0;
    bool in_step = false;
    // Every second reading is a step's end: it comes `step_cost` seconds after its start.
    w.app->set_step_clock([&] {
        in_step = !in_step;
        if (!in_step) now += step_cost;
        return now;
    });
    w.make("crate").add<RigidBody2D>();
    const auto frame = [&](double cost) {
        step_cost = cost;
        w.frames(1, App::kFixedStep);
    };
    for (double cost : {1.5, 1.5, 0.1, 1.5, 1.5, 0.2}) frame(cost);
    EXPECT_FALSE(w.app->quit_requested()) << "no three slow frames in a row yet";
    EXPECT_TRUE(w.app->stop_reason().empty());
    frame(1.2);
    frame(1.2);
    frame(1.0);  // not over a second
    EXPECT_FALSE(w.app->quit_requested());
    frame(1.2);
    frame(1.2);
    EXPECT_FALSE(w.app->quit_requested());
    frame(2.5);
    ASSERT_TRUE(w.app->quit_requested());
    const std::string& why = w.app->stop_reason();
    EXPECT_NE(why.find("too slow"), std::string::npos) << why;
    EXPECT_NE(why.find("2.5 s"), std::string::npos) << why;
    EXPECT_NE(why.find("1 body in scene \"test\""), std::string::npos) << why;
    EXPECT_NE(std::find(w.app->log_lines().begin(), w.app->log_lines().end(), "run stopped: " + why),
              w.app->log_lines().end());
}
