// Missing references at run time. Every game component, built with its references unset or
// pointing at destroyed objects, runs real frames, delayed calls and every named step: nothing
// crashes, each component logs at most one "fault: ..." line per hook or step, and the rest of
// the game keeps running. Then, case by case where no other test covers it, a step that meets a
// gap stops exactly there and what it did before stays done.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "fighters/ground_sensors.hpp"
#include "fighters/ignore_coll.hpp"
#include "fighters/player_conn.hpp"
#include "fighters/stats.hpp"
#include "opponents/bot_0_conn.hpp"
#include "opponents/bots_spawn.hpp"
#include "opponents/extra_conn.hpp"
#include "opponents/fireball_defe.hpp"
#include "pickups/coin.hpp"
#include "run/manager.hpp"
#include "run/saved_keys.hpp"
#include "run/scenes_conn.hpp"
#include "test_support.hpp"
#include "ui/rate_ui.hpp"
#include "ui/sound_ui.hpp"

using namespace ragbrawl;

namespace {

// Counts the frames and fixed steps it sees: the game is still going.
class Heartbeat : public Component {
public:
    // Also the name by which game_component_names leaves this class out of the sweep.
    static constexpr const char* kTypeName = "Heartbeat";
    int frames = 0;
    int steps = 0;
    template <class V>
    void describe(V&) {}
    void on_frame() override { ++frames; }
    void on_fixed_step() override { ++steps; }
};

// A test world with a heartbeat in it and a count of the frames driven. Advance it through run or
// run_seconds: calling frames directly would skip frames_run, and expect_alive would then fail
// although nothing had stopped.
struct World : TestWorld {
    Heartbeat* heart = nullptr;
    int frames_run = 0;

    World() {
        registry.add<Heartbeat>();
        heart = &make("heartbeat").add<Heartbeat>();
    }
    void run(int n) {
        frames(n);
        frames_run += n;
    }
    // Adding a half before the cut rounds to the nearest frame, so a product that lands just under
    // 192 still gives 192 frames.
    void run_seconds(float s) { run(static_cast<int>(s * 60 + 0.5f)); }
    // Runs a step by name, through the scene, so that a missing reference inside it ends in a log
    // line and not in the test. The assertion leaves only this helper, and the calling test goes
    // on after it.
    void step(Component& c, const char* name) {
        const int k = c.type().find_step(name);
        ASSERT_GE(k, 0) << c.type().name << " has no step " << name;
        scene().run_step(c, k);
    }
    // Fault lines in the order they were logged. rfind with position 0 matches only at the start
    // of a line, so other lines that merely contain the words are left out.
    std::vector<std::string> faults() const {
        std::vector<std::string> out;
        for (const std::string& l : app->log_lines())
            if (l.rfind("fault: ", 0) == 0) out.push_back(l);
        return out;
    }
    // The game went on: the heartbeat saw every frame.
    void expect_alive() const { EXPECT_EQ(heart->frames, frames_run) << "frames stopped reaching other components"; }
};

// A described field by name, private ones included.
template <class T>
T& field(Component& c, const char* name) {
    // The pointer comes back untyped and the cast to T is not checked, so T must be exactly the
    // type of the member behind that name.
    for (const Field& s : c.type().fields_of(c))
        if (std::string_view(s.name) == name) return *static_cast<T*>(s.ptr);
    throw std::logic_error(std::string("no field ") + name);
}

// "fault: <hook> hook of T on "path" stopped: why" or "fault: step T.Step on "path" stopped: why".
const std::regex kFaultLine(R"(fault: (step (\w+)\.\w+|[a-z ]+ hook of (\w+)) on "[^"]*" stopped: .+)");

// Takes all registered names and removes those a platform-only registry also knows, plus the
// heartbeat. A newly registered game component thus joins the sweep without a change here.
std::set<std::string> game_component_names(const ComponentRegistry& all) {
    ComponentRegistry platform;
    register_platform_components(platform);
    std::set<std::string> out;
    for (const std::string& n : all.names())
        if (!platform.find(n) && n != Heartbeat::kTypeName) out.insert(n);
    return out;
}

// Fills every reference field of `c` with a handle to something that is then destroyed.
void point_at_destroyed(World& w, Component& c) {
    // One inactive object owns all the targets, so destroying it at the end takes every component
    // made below it along.
    GameObject& victim = w.make("victim");
    victim.set_active(false);  // its components never run: they only exist to be pointed at
    for (const Field& s : c.type().fields_of(c)) {
        // The type a reference accepts is known only at run time, so the target is added through
        // its registered type and the handle is filled in by scene and id. Each target gets a
        // holder of its own under the victim. An assertion that fails here leaves the lambda only,
        // and the loop goes on to the next field.
        const auto component_handle = [&](RefBase& ref, const RefTarget& accepted) {
            const ComponentType* t = w.registry.find(accepted.type_name);
            ASSERT_NE(t, nullptr) << accepted.type_name;
            GameObject& holder = w.make(std::string("victim_") + s.name, &victim);
            Component& target = w.scene().add_component(holder, *t);
            // Makes sure the handle would have been valid before the destruction; otherwise the
            // case would test a wrong type and not a vanished object.
            ASSERT_TRUE(accepted.accepts(&target));
            ref.scene = &w.scene();
            ref.id = target.id();
        };
        // Field kinds are told apart by the address of their shared type descriptor.
        if (s.type == &field_types::kObjectRef) {
            *static_cast<ObjRef*>(s.ptr) = victim.ref();
        } else if (s.type == &field_types::kObjectRefList) {
            *static_cast<std::vector<ObjRef>*>(s.ptr) = {victim.ref(), victim.ref()};
        } else if (s.type == &field_types::kComponentRef) {
            component_handle(*static_cast<RefBase*>(s.ptr), s.ref_target());
        } else if (s.type == &field_types::kComponentRefList) {
            // The element type is unknown here, so the list is resized and reached through the
            // field's own accessors.
            s.ref_list().resize(s.ptr, 1);
            component_handle(*s.ref_list().at(s.ptr, 0), s.ref_list().target);
        }
    }
    // The objects go only at the end of the frame. The caller therefore has to run one frame
    // before it activates the component, or its first hooks would still find the targets.
    w.scene().destroy(victim);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Every game component, nothing set / everything gone

class EveryComponent : public ::testing::TestWithParam<bool> {};

// Runs the same sweep in two forms: with references left unset, and with references whose objects
// have been destroyed. Each component gets a world of its own, so a fault line in that world can
// be held against that component alone.
TEST_P(EveryComponent, RunsFramesCallsAndStepsWithGapsContained) {
    const bool destroyed = GetParam();
    // Used only to list the names; no component is tested in it.
    World probe;
    const std::set<std::string> names = game_component_names(probe.registry);
    // Guards against a sweep that passes because the list of names came out nearly empty.
    ASSERT_GT(names.size(), 30u);
    int faulting = 0;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        World w;
        const ComponentType* type = w.registry.find(name);
        ASSERT_NE(type, nullptr);
        GameObject& holder = w.make("holder");
        GameObject& subject = w.make("subject", &holder);
        subject.set_active(false);  // fields first, then creation
        Component& c = w.scene().add_component(subject, *type);
        // Hooks and steps may remove the component or destroy its object: go by handles.
        const RefBase self{&w.scene(), c.id()};
        // The raw references c and subject may dangle once the subject is active, so the code
        // below goes through self and subject_ref.
        const ObjRef subject_ref = &subject;
        if (destroyed) point_at_destroyed(w, c);
        w.run(1);  // the victims go at the end of this frame
        subject.set_active(true);

        // Held fire and a full deflection, since (0.6, 0.8) has length one, bring the components
        // that read input to their references too.
        w.input.fire1_held[0] = true;
        w.input.joystick[0] = {0.6f, 0.8f};
        w.run(30);
        w.input.space_down = true;  // pause and resume on the way, for those that listen
        w.run(1);
        w.input.space_down = true;
        w.run(1);
        // Each step runs twice in the same frame, so that a second meeting with the same gap would
        // show up as a repeated line. The component is looked up anew each time because the first
        // call may have removed it.
        for (const StepInfo& step : type->steps) {
            for (int twice = 0; twice < 2; ++twice)
                if (Component* live = self.get_base()) w.step(*live, step.name.c_str());
            w.run(2);
        }
        w.run_seconds(4);  // delayed calls the steps scheduled
        // The subject goes while the game is running, and three more frames follow, so whatever is
        // still aimed at it meets a missing object as well.
        if (GameObject* o = subject_ref.get()) w.scene().destroy(*o);
        w.run(3);
        w.expect_alive();

        std::map<std::string, int> seen;
        for (const std::string& line : w.faults()) {
            std::smatch m;
            EXPECT_TRUE(std::regex_match(line, m, kFaultLine)) << line;
            // The pattern has one group for the type in a step's line and another for the type in
            // a hook's line; exactly one of them matches.
            const std::string owner = m[2].matched ? m[2].str() : m[3].str();
            EXPECT_EQ(owner, name) << "only the broken component reports: " << line;
            // One line per component and hook or step, however often it met the gap.
            const std::string where = line.substr(0, line.find(" stopped: "));
            // The key is the text before the reason, which holds the hook or step, the type and
            // the object's path. A second line with the same key fails even if it gives a
            // different reason.
            EXPECT_EQ(++seen[where], 1) << line;
        }
        // Counts a component once, however many of its hooks or steps reported.
        faulting += !seen.empty();
    }
    // Most components dereference something; a sweep where none faults did not reach them.
    EXPECT_GT(faulting, static_cast<int>(names.size()) / 3);
}

// false leaves the references unset and true points them at destroyed objects.
INSTANTIATE_TEST_SUITE_P(References, EveryComponent, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             return p.param ? "PointingAtDestroyed" : "Unset";
                         });

// ---------------------------------------------------------------------------------------------
// Where a step stops, case by case

namespace {

// One situation in which a step or hook meets a gap partway through. run does all the building,
// driving and checking; the fault lines are compared afterwards by the test that calls it.
struct StopCase {
    const char* id;  // test name
    const char* what;
    std::function<void(World&)> run;  // builds, drives, and checks what stayed done
    // The list must be complete, because the total number of lines is compared as well.
    std::vector<std::string> faults;  // each expected exactly once, as the start of a line
};

// A Manager with its score text in place, so that the ledger adds no fault line of its own to a
// case.
Manager& ledger(World& w) {
    Text& text = w.make("hud").add<Text>();
    Manager& m = w.make("total").add<Manager>();
    m.score_UI_Text = &text;
    return m;
}

// A figure's Stats that stays out of the way: already closed, head well above the fall line.
Stats& quiet_stats(World& w, const std::string& name, float hp) {
    GameObject& fig = w.make(name);
    GameObject& head = w.make("head", &fig);
    head.set_position({0, 5, 0});
    Stats& s = fig.add<Stats>();
    s.hp = hp;
    // Stats sets this latch itself when it dies, as the stats_death case shows. Setting it
    // beforehand lets a case use hp 0 to drive another component without the death in Stats
    // running and reporting a gap too.
    s.close_b = true;
    s.headObj = &head;
    return s;
}

// Each case sets up everything its component needs except the one thing named in its description,
// so the expected lines can come only from that gap.
std::vector<StopCase> stop_cases() {
    return {
        {"grabs_false",
         "Ignore_Coll.Grabs_False switches off the grab points before the destroyed one only",
         [](World& w) {
             GameObject& rig = w.make("rig");
             Ignore_Coll& ic = rig.add<Ignore_Coll>();
             GameObject& g0 = w.make("grab_0");
             GameObject& g1 = w.make("grab_1");
             GameObject& g2 = w.make("grab_2");
             ic.grab_Objs = {&g0, &g1, &g2};
             // Takes the middle of three grab points away. The frame after it completes the
             // destruction, so the step finds a dead handle between two live ones.
             w.scene().destroy(g1);
             w.run(1);
             w.step(ic, "Grabs_False");
             // The second run meets the same gap again and must add no second line.
             w.step(ic, "Grabs_False");
             w.run(1);
             EXPECT_FALSE(g0.active());
             // Still on, which shows that the step stopped at the gap and did not skip over it.
             EXPECT_TRUE(g2.active());
         },
         {"fault: step Ignore_Coll.Grabs_False on \"rig\""}},
        {"coll_off",
         "Ignore_Coll.Coll_Off switches off the colliders before the removed one only",
         [](World& w) {
             GameObject& rig = w.make("rig");
             // The rig stays inactive until its parts exist, because Ignore_Coll gathers them
             // itself once it starts.
             rig.set_active(false);
             std::vector<Collider2D*> parts;
             for (int i = 0; i < 3; ++i) {
                 GameObject& p = w.make("part_" + std::to_string(i), &rig);
                 p.set_position({static_cast<float>(3 * i), 0, 0});
                 parts.push_back(&p.add<Collider2D>());
             }
             Ignore_Coll& ic = rig.add<Ignore_Coll>();
             rig.set_active(true);
             w.run(1);
             // The test never fills this list, so three entries show that the component found the
             // parts. The checks below on the first and last part rely on that.
             ASSERT_EQ(ic.ignore_Objs.size(), 3u);
             // Removes only the collider; the object that carried it stays.
             w.scene().remove_component(*parts[1]);
             w.run(1);
             w.step(ic, "Coll_Off_Timer");
             // The timer step only schedules Coll_Off, so the case has to run past the delay
             // before it can look at the colliders.
             w.run_seconds(3.2f);
             EXPECT_FALSE(parts[0]->is_enabled());
             EXPECT_TRUE(parts[2]->is_enabled());
         },
         {"fault: step Ignore_Coll.Coll_Off on \"rig\""}},
        {"stats_death",
         "Stats' death without Ignore_Coll keeps its latch and plays no clip",
         [](World& w) {
             GameObject& fig = w.make("fig");
             GameObject& head = w.make("head", &fig);
             head.set_position({0, 5, 0});
             Stats& s = fig.add<Stats>();
             // The latch is still open here, so hp 0 makes the frame hook start the death, which
             // then meets the missing Ignore_Coll.
             s.hp = 0;
             s.headObj = &head;
             s.audio_Source = &fig.add<AudioSource>();
             // The source and a clip are both in place, so silence can only mean that the death
             // stopped before it reached the sound.
             s.dead_Audio = {"die"};
             w.run(20);
             EXPECT_TRUE(s.close_b);
             EXPECT_TRUE(w.audio.plays.empty());
         },
         {"fault: frame hook of Stats on \"fig\""}},
        {"player_game_over",
         "Player_Conn's game over without AdMob latches and paints hp red, but never reloads",
         [](World& w) {
             Stats& s = quiet_stats(w, "fig", 0);
             GameObject& player = w.make("player");
             GameObject& lead = w.make("torso (0)", &player);
             // A static body keeps the figure where it is for the whole run, so falling plays no
             // part in the result.
             lead.add<RigidBody2D>().body_type = RigidBody2D::Static;
             Player_Conn& pc = player.add<Player_Conn>();
             pc.objs = {&lead};
             pc.Stats_ = &s;
             Text& hp = w.make("hp_text").add<Text>();
             pc.text_HP = &hp;
             // The scene component is present, so the missing reload is down to AdMob and not to a
             // second gap.
             pc.Scenes_Conn_ = &w.make("scenes").add<Scenes_Conn>();
             const std::uint64_t loads = w.app->scene_loads();
             w.run_seconds(2.5f);
             // The latch is private, so it is read through the described fields.
             EXPECT_TRUE(field<bool>(pc, "end_b"));
             EXPECT_EQ(hp.color, (Color32{255, 0, 0, 255}));
             // An unchanged count shows that no scene was loaded, not even the same one again,
             // which the name check below could not tell.
             EXPECT_EQ(w.app->scene_loads(), loads);
             EXPECT_EQ(w.app->active_scene()->name(), "test");
         },
         {"fault: frame hook of Player_Conn on \"player\""}},
        {"bot_coin_draws",
         "Bot_0_Conn's death without a coin dropper pays the score and still runs down its draws",
         [](World& w) {
             Manager& m = ledger(w);
             Stats& s = quiet_stats(w, "bot", 0);
             // quiet_stats has already made the object, so the bot component joins Stats on it.
             GameObject& bot = *w.scene().find("bot");
             GameObject& body = w.make("body", &bot);
             body.add<RigidBody2D>().body_type = RigidBody2D::Static;
             GameObject& player = w.make("player");
             Bot_0_Conn& b = bot.add<Bot_0_Conn>();
             b.Manager_ = &m;
             b.Stats_ = &s;
             b.head_Obj = s.headObj;
             b.target = &player;
             b.objs = {&body};
             b.spawn_b = true;
             // A price of 3 must arrive both as the score and as the saved best. The six coins
             // must count down to zero although every draw ends at the missing dropper.
             b.score_Price = 3;
             b.coins_Price = 6;
             // Long enough for the whole chain of delayed draws. The repeats of Coins_Drop all
             // meet the same gap, yet they may leave a single line.
             w.run_seconds(4);
             EXPECT_TRUE(b.dead_b);
             EXPECT_EQ(m.score, 3);
             EXPECT_EQ(b.coins_Price, 0) << "each draw is counted and the next scheduled before the gap";
             EXPECT_EQ(w.prefs->get_int("score_Best"), 3);
         },
         {"fault: frame hook of Bot_0_Conn on \"bot\"", "fault: step Bot_0_Conn.Coins_Drop on \"bot\""}},
        {"coin_without_ledger",
         "a coin touched without its ledger is taken once, saves nothing and still shrinks away",
         [](World& w) {
             GameObject& player = w.make("player");
             GameObject& collector = w.make("collector", &player);
             Collider2D& catcher = collector.add<Collider2D>();
             catcher.shape = Collider2D::Circle;
             catcher.radius = 1;
             catcher.is_trigger = true;
             GameObject& coin_obj = w.make("coin");
             // Inactive while it is wired up, so that no hook runs and no contact begins before
             // the references are set.
             coin_obj.set_active(false);
             // Within the catcher's radius of 1 from the start, so the touch does not depend on
             // the coin's flight.
             coin_obj.set_position({0.2f, 0, 0});
             coin_obj.set_local_scale({0.5f, 0.5f, 1});
             RigidBody2D& rb = coin_obj.add<RigidBody2D>();
             rb.gravity_scale = 0;
             Collider2D& cc = coin_obj.add<Collider2D>();
             cc.shape = Collider2D::Circle;
             cc.radius = 0.5f;
             cc.is_trigger = true;
             cc.density = 1;
             TrailRenderer& trail = coin_obj.add<TrailRenderer>();
             GameObject& sparkle = w.make("sparkle", &coin_obj);
             Coin& coin = coin_obj.add<Coin>();
             coin.force = 5;
             // Differs from force, so the later check for 90 shows that the rush began before the
             // coin met its gap.
             coin.force_Rush = 90;
             coin.rb = &rb;
             coin.this_Tran = &coin_obj;
             coin.ps_Tran = &sparkle;
             coin.targ_Tran = &player;
             coin.targ_Coll = &catcher;
             coin.tr = &trail;
             coin_obj.set_active(true);
             // The object is destroyed later in the case, so its end is checked through a handle
             // and not through the reference.
             const ObjRef handle = &coin_obj;
             // Destruction waits for the shrink in later steps, so the coin is still there when
             // the frame that took it ends.
             for (int i = 0; i < 20 && !coin.taken_b; ++i) w.run(1);
             // Stops the case here if the coin has already gone, because the next two lines read
             // the component directly.
             ASSERT_NE(handle.get(), nullptr);
             EXPECT_TRUE(coin.taken_b);
             EXPECT_EQ(coin.force, 90);
             // The shrink must run to its end even though the hook that took the coin stopped
             // early.
             w.run_seconds(2);
             EXPECT_EQ(handle.get(), nullptr) << "the taken coin shrinks away as usual";
             // The key must be absent and not merely zero: without the ledger nothing is written.
             EXPECT_FALSE(w.prefs->has("coins"));
         },
         {"fault: trigger begins hook of Coin on \"coin\""}},
        {"rate_tap",
         "a rating tap without the ledger saves the rating but pays, opens and closes nothing",
         [](World& w) {
             w.prefs->set_int("score_Best", 10);  // high enough for the panel to stay
             GameObject& panel = w.make("rate");
             Rate_UI& rate = panel.add<Rate_UI>();
             w.run(1);
             // Two taps, so that a second one could neither pay nor log again.
             w.step(rate, "Rate_UI_Tap");
             w.step(rate, "Rate_UI_Tap");
             w.run(2);
             // The rating is saved before the step reaches the ledger. The payment, the store page
             // and the closing of the panel come after it and must not happen.
             EXPECT_EQ(w.prefs->get_int("rate"), 1);
             EXPECT_FALSE(w.prefs->has("coins"));
             EXPECT_TRUE(w.app->opened_urls().empty());
             EXPECT_NE(w.scene().find("rate"), nullptr);
         },
         {"fault: step Rate_UI.Rate_UI_Tap on \"rate\""}},
        {"sound_toggle",
         "the sound toggle without its icon changes neither the volume nor the saved choice",
         [](World& w) {
             w.prefs->set_int(saved_key::sound_off.key, 0);
             // A volume between silent and full, so a write of either 0 or 1 would be noticed.
             w.app->set_listener_volume(0.5f);
             GameObject& button = w.make("sound");
             Sound_UI& sound = button.add<Sound_UI>();
             // The creation hook meets the missing icon in this frame. It reports under its own
             // name, so the case expects one line from it and one from the tap.
             w.run(1);
             w.step(sound, "SoundUIButtonTap");
             w.step(sound, "SoundUIButtonTap");
             w.run(1);
             EXPECT_EQ(w.prefs->get_int(saved_key::sound_off.key), 0);
             EXPECT_EQ(w.app->listener_volume(), 0.5f);
         },
         {"fault: creation hook of Sound_UI on \"sound\"", "fault: step Sound_UI.SoundUIButtonTap on \"sound\""}},
        {"extra_thrust",
         "Extra_Conn without a body draws one thrust and its chain ends there",
         [](World& w) {
             Stats& s = quiet_stats(w, "mover", 10);
             GameObject& target = w.make("target");
             target.set_position({10, 0, 0});
             // Shares the object with Stats, so both fault lines name the path "mover".
             Extra_Conn& e = s.object().add<Extra_Conn>();
             e.Stats_ = &s;
             e.target = &target;
             w.run(1);
             // The first thrust is drawn before the missing body is touched. Its value is kept,
             // since a later draw would be expected to change it.
             const float first = e.force;
             EXPECT_GE(first, 10000);
             // Gives a chain that was still alive time to draw again.
             w.run_seconds(8);
             EXPECT_EQ(e.force, first) << "no later thrust was scheduled";
             EXPECT_EQ(e.vR, Vec3{}) << "the aim refresh after the thrust never ran";
         },
         {"fault: first enabled hook of Extra_Conn on \"mover\"", "fault: frame hook of Extra_Conn on \"mover\""}},
        {"bots_spawn_side",
         "Bots_Spawn without its ledger picks a side but makes no bot",
         [](World& w) {
             GameObject& tmpl = w.make("bot_tmpl");
             // An inactive template takes no part in the scene itself, so it cannot report a
             // fault.
             tmpl.set_active(false);
             GameObject& spawner = w.make("spawner");
             Bots_Spawn& bs = spawner.add<Bots_Spawn>();
             bs.bot_0_Pref = &tmpl;
             w.run(1);
             // Counted after the first frame, so that what is created at the start does not blur
             // the comparison.
             const std::size_t before = w.scene().object_count();
             w.step(bs, "Bot_Spawn");
             w.step(bs, "Bot_Spawn");
             w.run(1);
             // The side is chosen before the ledger is needed, so x is already set when the step
             // stops.
             EXPECT_TRUE(bs.x == 40 || bs.x == -40) << bs.x;
             EXPECT_EQ(w.scene().object_count(), before);
         },
         {"fault: step Bots_Spawn.Bot_Spawn on \"spawner\""}},
        {"fireball_aim",
         "Fireball_Defe without its body still aims at its target",
         [](World& w) {
             GameObject& ball = w.make("ball");
             GameObject& target = w.make("target");
             // The target is at (3, 4) from the ball, a distance of 5, so the unit aim is (0.6,
             // 0.8). It is computed before the body is needed.
             target.set_position({3, 4, 0});
             Fireball_Defe& f = ball.add<Fireball_Defe>();
             f.force = 50;
             f.this_Tran = &ball;
             f.targ_Tran = &target;
             w.run(5);
             EXPECT_NEAR(f.v.x, 0.6f, 1e-5f);
             EXPECT_NEAR(f.v.y, 0.8f, 1e-5f);
         },
         {"fault: fixed step hook of Fireball_Defe on \"ball\""}},
        {"grounding_persists",
         "Grounding without Stats logs once however long it rests on the ground",
         [](World& w) {
             GameObject& ground = w.make("ground");
             ground.set_position({0, -1, 0});
             ground.add<Collider2D>().size = {20, 1};
             GameObject& foot = w.make("foot");
             // Keeps the foot out of the physics until its body, collider and Grounding are all in
             // place.
             foot.set_active(false);
             foot.set_position({0, 0, 0});
             foot.add<RigidBody2D>();
             foot.add<Collider2D>().density = 1;
             Grounding& g = foot.add<Grounding>();
             g.x = 2;
             foot.set_active(true);
             // 120 frames of contact meet the gap again and again, and still only one line may
             // appear.
             w.run_seconds(2);
         },
         {"fault: contact persists hook of Grounding on \"foot\""}},
    };
}

class StopsAtTheGap : public ::testing::TestWithParam<StopCase> {};

TEST_P(StopsAtTheGap, DoneBeforeStaysDoneAndOneLinePerStep) {
    const StopCase& c = GetParam();
    SCOPED_TRACE(c.what);
    World w;
    c.run(w);
    // An assertion that fails inside the case leaves only its lambda. Stopping here avoids further
    // failures that would merely follow from the first.
    if (HasFatalFailure()) return;
    // Two more frames after the case, so the heartbeat also shows that the game outlived its last
    // step.
    w.run(2);
    w.expect_alive();
    const std::vector<std::string> lines = w.faults();
    for (const std::string& want : c.faults) {
        // Compares only the start of each line, which leaves the wording of the reason after
        // "stopped:" free to change.
        const auto n =
            std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(want, 0) == 0; });
        EXPECT_EQ(n, 1) << want;
    }
    // Each expected line was found once, so an equal total rules out any other fault. The streamed
    // list is built only when the check fails.
    EXPECT_EQ(lines.size(), c.faults.size()) << [&] {
        std::string all;
        for (const std::string& l : lines) all += l + "\n";
        return all;
    }();
}

// Prints the case as its id. It must stay in the same namespace as StopCase, since the test
// library finds it through the argument's type.
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.id; }

// The ids become part of the test names, so they have to be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, StopsAtTheGap, ::testing::ValuesIn(stop_cases()),
                         [](const ::testing::TestParamInfo<StopCase>& p) { return std::string(p.param.id); });

}  // namespace
