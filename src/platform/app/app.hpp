// Application services and the frame loop: time and time scale, the scene list and loading,
// quitting, URLs, the debug log, the seeded random generator, and the services every scene
// shares (preferences, audio, input, advertising). The app hosts its scenes: each one it makes
// gets its physics world and is lent the app itself, its input and its sound output.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/host.hpp"
#include "platform/core/random.hpp"
#include "platform/core/runtime.hpp"
#include "platform/core/snapshot.hpp"
#include "platform/device/backend.hpp"
#include "platform/services/ads.hpp"
#include "platform/services/audio.hpp"
#include "platform/services/device_settings.hpp"
#include "platform/services/input.hpp"

namespace ragbrawl {

class PrefStore;
class AudioBackend;
class InterstitialService;
class SceneFileCache;

// Values of the deployment, not of the code.
struct AppSettings {
    std::string ad_unit_id;
    std::string own_store_url;
    std::string other_store_url;
    AdPacing ad_pacing;
};

// True for an address the app may hand to the system's opener: http or https, something after
// the scheme, and no spaces or control characters (an opener must not read it as more than one
// argument).
bool is_web_address(std::string_view url);

struct SceneEntry {
    int build_index = 0;
    std::string name;
    std::filesystem::path file;
};

// Why the game stands still. The player's pause (Space, "Fire2", the overlay) and the window's,
// when it goes to the background, last until the player resumes; the card's while an interstitial
// shows; a hold while a screen of the scene's own waits for the player's choice (the end of a run
// or of a match), which only that screen's choice or a scene load ends.
enum class PauseReason : std::uint8_t { None, Player, Focus, Card, Hold };

// Time spent per phase of the loop, accumulated over a run (seconds).
struct FrameProfile {
    double input = 0, fixed_hooks = 0, physics = 0, box2d = 0, contacts = 0, frame_hooks = 0, delayed = 0, render = 0;
    std::uint64_t frames = 0, fixed_steps = 0;
};

// The whole game state of a running scene: the scene's snapshot and what the app keeps for the
// game (the generator, time and its scale, the pause, the frame's input, audio source names, the
// scene's memo). Buffers are kept, so saving into the same one every frame allocates nothing in a
// steady fight.
struct AppSnapshot {
    SceneSnapshot scene;
    Rng random;
    Input input;
    PauseReason pause = PauseReason::None;
    float time_scale = 1, frame_dt = 0, real_dt = 0, alpha = 0, listener_volume = 1;
    double accumulator = 0;
    std::uint64_t frame_count = 0;
    std::uint64_t audio_sources = 0;
    int slow_frames = 0;
    bool time_scale_refused = false;
    std::map<std::string, std::int32_t, std::less<>> scene_memo;
    std::size_t bytes() const { return sizeof(*this) + scene.bytes(); }
};

// The registry, the context delta time, the random generator and the debug log come with the
// SceneHost base.
class App final : public SceneHost {
public:
    static constexpr float kFixedStep = 0.02f;
    static constexpr int kMaxStepsPerFrame = 8;
    static constexpr float kMaxFrameDelta = 0.1f;
    // A physics step slower than this in this many frames in a row (frames without a fixed step
    // aside) stops the run: the world is too big or too dense to play, and would only hang.
    static constexpr double kSlowStepSeconds = 1.0;
    static constexpr int kSlowFramesToStop = 3;
    // Repeated log lines are summarised once per this much real time.
    static constexpr float kLogIntervalSeconds = 1.0f;

    App(ComponentRegistry& registry, PrefStore& prefs, AudioBackend& audio, InterstitialService& ads,
        AppSettings settings, std::uint32_t seed);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // -- time
    float time_scale() const { return time_scale_; }
    // A NaN, infinite or negative scale is refused (the old one stays; the first refusal is
    // logged): it would make game time run backwards or stop meaning anything.
    bool set_time_scale(float s);
    float frame_delta() const { return frame_dt_; }  // scaled
    float real_frame_delta() const { return real_dt_; }
    float interpolation_alpha() const { return alpha_; }
    std::uint64_t frame_count() const { return frame_count_; }
    int target_frame_rate() const { return target_frame_rate_; }
    void set_target_frame_rate(int fps) { target_frame_rate_ = fps; }

    // -- pause: a state of the app, asked for explicitly and ended by a resume or a scene load.
    // It stops nothing by itself: the scene's time-scale owner turns it into a stopped clock, so
    // a scene without one (the shop) runs on under it.
    bool paused() const { return pause_reason() != PauseReason::None; }
    PauseReason pause_reason() const;
    // While already paused the first reason stands. The card's pause comes from the advertising
    // service, so only the player's, the window's and a hold can be asked for.
    void request_pause(PauseReason why);
    void request_resume() { pause_ = PauseReason::None; }

    // -- scenes
    void set_scene_list(std::vector<SceneEntry> list) { scene_list_ = std::move(list); }
    const std::vector<SceneEntry>& scene_list() const { return scene_list_; }
    const SceneEntry* scene_entry(std::string_view name) const;
    const SceneEntry* scene_entry(int build_index) const;
    // Both take effect at the end of the current frame, replacing the current scene.
    void load_scene(std::string_view name);
    void load_scene_async(int build_index);
    // Where scene files find their prefabs (default: prefabs/ beside the scenes/ folder).
    void set_prefab_dir(std::filesystem::path dir) { prefab_dir_ = std::move(dir); }
    // Immediate load (start-up, tests). Throws SceneError on bad scene data.
    Scene& load_scene_now(const SceneEntry& entry);
    // Scene files parsed once and kept for every later load (the fuzzer); by default each load
    // reads its files afresh.
    void set_scene_file_cache(SceneFileCache* files) { scene_files_ = files; }
    // Adopts a scene built in code (tests, benchmarks).
    Scene& adopt_scene(std::unique_ptr<Scene> scene);
    std::unique_ptr<Scene> make_empty_scene(std::string name, int build_index = -1);
    Scene* active_scene() const { return scene_.get(); }
    int active_build_index() const;
    std::uint64_t scene_loads() const { return scene_loads_; }

    // -- services
    void quit() { quit_requested_ = true; }
    bool quit_requested() const { return quit_requested_; }
    // Why the app stopped the run itself (physics too slow to go on); empty when it did not.
    // The run is then over (quit requested) and has failed.
    const std::string& stop_reason() const { return stop_reason_; }
    // Only http and https URLs are handed to the opener; anything else is refused and logged.
    bool open_url(std::string_view url);
    void set_url_opener(std::function<void(const std::string&)> f) { url_opener_ = std::move(f); }
    const std::vector<std::string>& opened_urls() const { return opened_urls_; }
    // Hands the run recorded so far to the player's share sheet, where the platform can (the
    // browser); a run without a sharer offers no sharing.
    bool can_share_replay() const { return static_cast<bool>(replay_sharer_); }
    void share_replay() {
        if (replay_sharer_) replay_sharer_();
    }
    void set_replay_sharer(std::function<void()> f) { replay_sharer_ = std::move(f); }
    // Opens a room for an online duel, where the platform can (the browser's page); a run
    // without an opener offers no online play.
    bool can_play_online() const { return static_cast<bool>(online_opener_); }
    void play_online() {
        if (online_opener_) online_opener_();
    }
    void set_online_opener(std::function<void()> f) { online_opener_ = std::move(f); }

    Input& input() { return input_; }
    PrefStore& prefs() { return prefs_; }
    AudioBackend& audio() { return audio_; }
    void play_clip(std::string_view clip, float volume, AudioSourceId source = 0);
    void set_source_volume(AudioSourceId source, float volume);
    // A name for a new audio source, never 0 and never reused by this app.
    AudioSourceId new_audio_source_id() { return ++audio_sources_; }
    const std::vector<PlayedClip>& played_clips() const { return played_; }
    float listener_volume() const { return listener_volume_; }
    void set_listener_volume(float v);
    // The player's master volume (0..1) from the pause overlay: it scales the listener volume
    // the game sets, is saved among the device settings, and is not one of the game's keys.
    float master_volume() const { return master_volume_; }
    void set_master_volume(float v);
    DeviceSettings& device_settings() { return device_settings_; }
    // Vibration and full screen where the device has them; none until a backend lends its own,
    // which must outlive the app.
    DeviceFeatures& device_features() { return *features_; }
    void set_device_features(DeviceFeatures& features) { features_ = &features; }
    // Values a scene keeps across reloads of itself (the duel's round score); cleared when a
    // scene with another build index loads.
    std::map<std::string, std::int32_t, std::less<>>& scene_memo() { return scene_memo_; }
    // Whether the device has keys to show hints for (desktops); phones steer by touch only.
    static constexpr bool has_keyboard() {
#if defined(__ANDROID__) || defined(__IPHONEOS__)
        return false;
#else
        return true;
#endif
    }
    // Which kinds of input this session has seen, so hints name the controls the player has:
    // a finger (not the mouse) marks a touch device, a keyboard key a player with keys.
    bool touch_seen() const { return touch_seen_; }
    bool keys_seen() const { return keys_seen_; }
    void note_input(const RawInput& raw);
    // Whether hints may name keys: the device has them, one was used, and no finger was seen
    // (a phone's Back button is a key too).
    bool key_hints() const { return has_keyboard() && keys_seen_ && !touch_seen_; }
    // The ad service as the game reaches it.
    InterstitialService& ads();
    // Changes made so far to the saves, the device's settings and the ad service: state outside
    // the game's, which a snapshot does not hold, so a frame that changed it is not played again.
    std::uint64_t outside_changes() const;
    const AppSettings& settings() const { return settings_; }
    FrameProfile& profile() { return profile_; }
    void set_profiling(bool on) { profiling_ = on; }
    bool profiling() const { return profiling_; }

    // -- snapshots, between frames: the game state of the active scene.
    void save_state(AppSnapshot& into);
    // Back to `from`, saved of the scene still active (std::logic_error otherwise).
    void restore_state(AppSnapshot& from);
    // Frames run again after a restore were heard and seen already: while this is on, the
    // device side of a frame (sounds, the ad card's clock, the log's interval) stays out of them.
    void set_resimulating(bool on) { resimulating_ = on; }
    // Held, a load asked for in a frame waits past its end until `apply_held_load`, so a frame
    // that may still be played again stays in its scene. A restore drops a load held since.
    void set_hold_loads(bool on) { hold_loads_ = on; }
    bool load_held() const { return hold_loads_ && pending_load_.has_value(); }
    void apply_held_load() { apply_pending_load(); }

    // -- the loop: one frame with the given real delta time (input already begun).
    void run_frame(float real_dt);
    // Fires the tap handlers of the buttons named in this frame's input (object paths).
    void dispatch_taps();

    // Called at the start and end of each fixed step (hooks, physics, contacts), for measuring.
    void set_fixed_step_observer(std::function<void(bool begin)> f) { fixed_observer_ = std::move(f); }
    // The clock the physics steps are timed by, in seconds (tests); the steady clock by default.
    void set_step_clock(std::function<double()> now) { step_clock_ = std::move(now); }

private:
    struct SceneAudio;
    struct PhysicsTimer;
    void apply_pending_load();
    void retry_failed_saves();
    double step_clock_now() const;
    // Counts frames whose slowest physics step took `slowest` seconds; stops the run after too many.
    void note_physics_time(double slowest);

    PrefStore& prefs_;
    AudioBackend& audio_;
    InterstitialService& ads_;
    AppSettings settings_;
    Input input_;
    // Lent to every scene the app makes; declared before the scene so that they outlive it.
    std::unique_ptr<SceneAudio> scene_audio_;
    std::unique_ptr<PhysicsTimer> physics_timer_;
    std::vector<SceneEntry> scene_list_;
    std::filesystem::path prefab_dir_;
    std::unique_ptr<Scene> scene_;
    std::optional<SceneEntry> pending_load_;
    SceneFileCache* scene_files_ = nullptr;
    std::uint64_t scene_loads_ = 0;
    bool hold_loads_ = false;

    PauseReason pause_ = PauseReason::None;  // the player's or the window's
    float time_scale_ = 1;
    float frame_dt_ = 0;
    float real_dt_ = 0;
    float alpha_ = 0;
    double accumulator_ = 0;
    std::uint64_t frame_count_ = 0;
    int target_frame_rate_ = 60;
    float listener_volume_ = 1;
    float master_volume_ = 1;
    bool touch_seen_ = false;
    bool keys_seen_ = false;
    DeviceSettings device_settings_;
    DeviceFeatures no_features_;
    DeviceFeatures* features_ = &no_features_;
    std::map<std::string, std::int32_t, std::less<>> scene_memo_;
    AudioSourceId audio_sources_ = 0;
    bool quit_requested_ = false;
    std::string stop_reason_;
    int slow_frames_ = 0;
    float log_clock_ = 0;
    bool time_scale_refused_ = false;
    bool profiling_ = false;
    bool resimulating_ = false;
    class GameAds;
    std::unique_ptr<GameAds> game_ads_;
    FrameProfile profile_;

    std::function<void(bool)> fixed_observer_;
    std::function<double()> step_clock_;
    std::function<void(const std::string&)> url_opener_;
    std::function<void()> replay_sharer_;
    std::function<void()> online_opener_;
    std::vector<std::string> opened_urls_;
    std::vector<PlayedClip> played_;
    std::vector<std::unique_ptr<const std::string>> clip_names_;  // the names played_ points into
};

// The app a component's scene runs in: game code reaches the application services through it.
inline App& app_of(const Component& c) { return c.scene().service<App>(); }

}  // namespace ragbrawl
