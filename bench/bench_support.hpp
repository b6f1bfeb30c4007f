// Shared set-up for the benchmarks: the real game scenes loaded into a real app with in-memory
// preferences and recording audio and ads.
#pragma once

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "combat/slow_mo.hpp"
#include "fighters/stats.hpp"
#include "main/crowd.hpp"
#include "main/game_setup.hpp"
#include "main/register_all.hpp"
#include "opponents/bot_0_conn.hpp"
#include "opponents/bots_spawn.hpp"
#include "platform/app/app.hpp"
#include "platform/services/ads_recording.hpp"
#include "platform/services/audio_recording.hpp"
#include "platform/services/physics.hpp"
#include "platform/services/physics_box2d.hpp"
#include "platform/services/prefs.hpp"
#ifdef __EMSCRIPTEN__
#include "platform/services/prefs_keyvalue.hpp"
#endif
#include "platform/core/runtime.hpp"

namespace ragbrawl {

struct BenchGame {
    ComponentRegistry registry;
#ifdef __EMSCRIPTEN__
    // The browser build has no SQLite: its own store, over an area in memory.
    MemoryArea prefs_area;
    std::unique_ptr<PrefStore> prefs = open_keyvalue_store(prefs_area, "prefs");
    static constexpr const char* kAssets = "/assets";  // the data file's mount point
#else
    static constexpr const char* kAssets = "";  // found from the binary
    std::unique_ptr<PrefStore> prefs = PrefStore::open(":memory:");
#endif
    RecordingAudio audio;
    RecordingAds ads;
    std::unique_ptr<App> app;
    std::vector<SceneEntry> scenes;

    explicit BenchGame(std::uint32_t seed = 1) {
        register_all_components(registry);
        const auto assets = resolve_asset_dir(kAssets);
        app = std::make_unique<App>(registry, *prefs, audio, ads, load_settings(assets / "settings.json"), seed);
        scenes = load_scene_list(assets);
        app->set_scene_list(scenes);
        app->set_prefab_dir(assets / "prefabs");
    }
    Scene& load(const std::string& name) { return app->load_scene_now(pick_scene(scenes, name)); }
    Scene& scene() { return *app->active_scene(); }

    // The fight scene's kind-0 bot template, or null when the scene has none.
    GameObject* bot_template() {
        Bots_Spawn* spawner = nullptr;
        scene().for_each<Bots_Spawn>([&](Bots_Spawn& b) { spawner = &b; });
        return spawner ? spawner->bot_0_Pref.get() : nullptr;
    }
    // Adds `count` kind-0 bots from the scene's own template, spread over the arena.
    void add_bots(int count) { add_crowd(scene(), count); }
    // Plain ragdolls: the bot prefab without its pilot, right of the arena on a floor of their
    // own named like the arena's, so their ground sensors keep them up. The scene's own player
    // and bot are switched off, so `count` figures are all there is. In a row they stand 2.5 m
    // apart; in a pile they drop in 64 columns 2.5 m apart, one row every 5 m above the last,
    // and heap up. False when the scene has no bot template.
    enum class Layout { Row, Pile };
    // Game seconds after which a pile has come down and heaped up (the top row falls 15 m).
    static constexpr float kPileSettle = 4;
    bool add_ragdolls(int count, Layout layout) {
        GameObject* tmpl = bot_template();
        if (!tmpl) return false;
        for (const char* name : {"player", "bot"})
            if (GameObject* o = scene().find(name)) o->set_active(false);
        GameObject& floor = scene().create_object("ground");
        floor.set_position({0, -1, 0});
        floor.set_active(false);
        floor.add<Collider2D>().size = {4000, 2};
        floor.set_active(true);
        for (int i = 0; i < count; ++i) {
            const int column = layout == Layout::Row ? i : i % 64;
            const int row = layout == Layout::Row ? 0 : i / 64;
            const Vec3 at{60.0f + 2.5f * static_cast<float>(column), 3.0f + 5.0f * static_cast<float>(row), 0};
            GameObject& fig = scene().instantiate(*tmpl, at);
            if (Bot_0_Conn* pilot = fig.get<Bot_0_Conn>()) scene().remove_component(*pilot);
            fig.set_active(true);
        }
        return true;
    }
    // Nobody dies and time keeps full speed (no slow motion after fast hits): the figures keep
    // fighting for as long as a benchmark measures, one fixed step per step().
    void make_immortal() {
        scene().for_each<Stats>([](Stats& s) { s.hp = s.hpFull = 1e9f; });
        scene().for_each<Slow_Mo>([](Slow_Mo& s) {
            s.slow_mo_b = false;
            s.t = s.y = 1;
        });
        app->set_time_scale(1);
    }
    // One frame that holds exactly one fixed step.
    void step() {
        app->input().begin_frame({});
        app->run_frame(App::kFixedStep);
    }
    void run_seconds(float s) {
        for (int i = 0; i < static_cast<int>(s / App::kFixedStep); ++i) step();
    }
};

inline double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Box2D's broadphase traffic, watched from outside over a number of steps: proxies whose fat
// box changed in a step (re-inserted into the tree, so all their overlaps are looked up again),
// the overlaps the broadphase then reports for them (each pair once, as Box2D's pair callback
// gets them), and how many of those reached our contact filter and were refused there. Reading
// the tree costs time, so benchmarks probe in steps they do not time.
class BroadphaseProbe {
public:
    explicit BroadphaseProbe(PhysicsWorld& world) : world_(world) {}

    void before_step() {
        snapshot(before_);
        filter_mark_ = world_.pair_counts();
    }
    void after_step() {
        snapshot(after_);
        const b2BroadPhase& bp = broadphase();
        moved_ids_.clear();
        for (const auto& [id, box] : after_) {
            const auto it = std::lower_bound(before_.begin(), before_.end(), std::make_pair(id, box),
                                             [](const auto& a, const auto& b) { return a.first < b.first; });
            if (it == before_.end() || it->first != id || !same(it->second, box)) moved_ids_.push_back(id);
        }
        moved_ += moved_ids_.size();
        for (const std::int32_t id : moved_ids_) {
            PairCounter counter{&bp, id, &moved_ids_, 0};
            bp.Query(&counter, bp.GetFatAABB(id));
            reported_ += counter.pairs;
        }
        const PhysicsWorld::PairCounts now = world_.pair_counts();
        offered_ += now.offered - filter_mark_.offered;
        refused_ += (now.offered - now.accepted) - (filter_mark_.offered - filter_mark_.accepted);
        ++steps_;
    }

    double per_step(std::uint64_t n) const { return steps_ ? static_cast<double>(n) / static_cast<double>(steps_) : 0; }
    double moved() const { return per_step(moved_); }
    double reported() const { return per_step(reported_); }
    double offered() const { return per_step(offered_); }
    double refused() const { return per_step(refused_); }

private:
    using Box = std::pair<std::int32_t, b2AABB>;
    struct Collect {
        const b2BroadPhase* bp;
        std::vector<Box>* out;
        bool QueryCallback(std::int32_t id) {
            out->emplace_back(id, bp->GetFatAABB(id));
            return true;
        }
    };
    // Box2D's rule: a pair of two moved proxies is reported once, by the lower id's query.
    struct PairCounter {
        const b2BroadPhase* bp;
        std::int32_t self;
        const std::vector<std::int32_t>* moved;
        std::uint64_t pairs;
        bool QueryCallback(std::int32_t id) {
            if (id == self) return true;
            const bool other_moved = std::binary_search(moved->begin(), moved->end(), id);
            if (!other_moved || id < self) ++pairs;
            return true;
        }
    };
    const b2BroadPhase& broadphase() const { return Box2DAccess::world(world_).GetContactManager().m_broadPhase; }
    static bool same(const b2AABB& a, const b2AABB& b) {
        return a.lowerBound.x == b.lowerBound.x && a.lowerBound.y == b.lowerBound.y &&
               a.upperBound.x == b.upperBound.x && a.upperBound.y == b.upperBound.y;
    }
    void snapshot(std::vector<Box>& out) const {
        out.clear();
        b2AABB everything;
        everything.lowerBound = {-1e9f, -1e9f};
        everything.upperBound = {1e9f, 1e9f};
        Collect collect{&broadphase(), &out};
        broadphase().Query(&collect, everything);
        std::sort(out.begin(), out.end(), [](const Box& a, const Box& b) { return a.first < b.first; });
    }

    PhysicsWorld& world_;
    std::vector<Box> before_, after_;
    std::vector<std::int32_t> moved_ids_;
    PhysicsWorld::PairCounts filter_mark_;
    std::uint64_t moved_ = 0, reported_ = 0, offered_ = 0, refused_ = 0, steps_ = 0;
};

}  // namespace ragbrawl
