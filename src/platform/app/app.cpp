/*
 * Owns the running scene and drives it frame by frame. run_frame moves ads and sound on, delivers
 * taps, runs fixed steps from an accumulator, then the frame hooks and delayed calls, and carries
 * out a requested scene load near the end, when the hooks are done. Scenes reach sound and ads
 * through wrappers that lead back here, so that plays are logged and ad calls counted. save_state
 * and restore_state copy the app's own game state together with the scene's.
 */
#include "platform/app/app.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <stdexcept>

#include "platform/app/scene_loader.hpp"
#include "platform/device/backend.hpp"
#include "platform/services/ads.hpp"
#include "platform/services/physics.hpp"
#include "platform/services/prefs.hpp"
#include "platform/services/ui.hpp"

namespace ragbrawl {

namespace {
using Clock = std::chrono::steady_clock;

// Adds the seconds from its creation to the end of its block to slot, so the braces in run_frame
// decide what is measured.
struct PhaseTimer {
    // Must stay declared before t0, whose initializer reads it: members are initialized in the
    // order of declaration.
    bool on;
    double& slot;
    Clock::time_point t0;
    PhaseTimer(bool enabled, double& s) : on(enabled), slot(s), t0(on ? Clock::now() : Clock::time_point{}) {}
    ~PhaseTimer() {
        if (on) slot += std::chrono::duration<double>(Clock::now() - t0).count();
    }
};

constexpr std::size_t kMaxPlayedKept = 4096;
}  // namespace

// The sound output lent to scenes: through the app, so that played clips are logged and source
// names stay unique across scene loads.
struct App::SceneAudio final : SceneSound {
    explicit SceneAudio(App& a) : app(a) {}
    void play(std::string_view clip, float volume, AudioSourceId source) override {
        app.play_clip(clip, volume, source);
    }
    void set_source_volume(AudioSourceId source, float volume) override { app.set_source_volume(source, volume); }
    void set_listener_volume(float volume) override { app.set_listener_volume(volume); }
    AudioSourceId new_source_id() override { return app.new_audio_source_id(); }
    App& app;
};

// The profiler's ear on each scene's physics step.
struct App::PhysicsTimer final : PhysicsStepObserver {
    explicit PhysicsTimer(App& a) : app(a) {}
    bool timing() const override { return app.profiling_; }
    void box2d_step_took(double seconds) override { app.profile_.box2d += seconds; }
    App& app;
};

// The ad service as the game reaches it: the same service, counting the calls that change it.
class App::GameAds final : public InterstitialService {
public:
    explicit GameAds(InterstitialService& ads) : ads_(ads) {}
    // Counts calls, not effects: a dismiss that returns false still adds one. The app's own calls
    // go straight to ads_ and are not counted.
    std::uint64_t changes = 0;

    Handle create(std::string_view ad_unit_id) override {
        ++changes;
        return ads_.create(ad_unit_id);
    }
    AdRequest build_request() override { return ads_.build_request(); }
    void load(Handle h, const AdRequest& request) override {
        ++changes;
        ads_.load(h, request);
    }
    bool is_loaded(Handle h) const override { return ads_.is_loaded(h); }
    void show(Handle h) override {
        ++changes;
        ads_.show(h);
    }
    void set_pacing(const AdPacing& pacing) override {
        ++changes;
        ads_.set_pacing(pacing);
    }
    void run_ended(std::int64_t device_runs, bool scored) override {
        ++changes;
        ads_.run_ended(device_runs, scored);
    }
    void scene_changed() override {
        ++changes;
        ads_.scene_changed();
    }
    void update(double real_dt) override { ads_.update(real_dt); }
    bool showing() const override { return ads_.showing(); }
    void fill_card(DrawCard& card) const override { ads_.fill_card(card); }
    bool can_close() const override { return ads_.can_close(); }
    bool dismiss() override {
        ++changes;
        return ads_.dismiss();
    }

private:
    InterstitialService& ads_;
};

App::App(ComponentRegistry& registry, PrefStore& prefs, AudioBackend& audio, InterstitialService& ads,
         AppSettings settings, std::uint32_t seed)
    : SceneHost(registry, seed),
      prefs_(prefs),
      audio_(audio),
      ads_(ads),
      settings_(std::move(settings)),
      scene_audio_(std::make_unique<SceneAudio>(*this)),
      physics_timer_(std::make_unique<PhysicsTimer>(*this)),
      game_ads_(std::make_unique<GameAds>(ads)) {
    // Its whole length at once: plays during a fight then never grow it.
    played_.reserve(kMaxPlayedKept);
    ads_.set_pacing(settings_.ad_pacing);
}

App::~App() = default;

// ---------------------------------------------------------------------------------------------
// Scenes

const SceneEntry* App::scene_entry(std::string_view name) const {
    for (const SceneEntry& e : scene_list_)
        if (e.name == name) return &e;
    return nullptr;
}

const SceneEntry* App::scene_entry(int build_index) const {
    for (const SceneEntry& e : scene_list_)
        if (e.build_index == build_index) return &e;
    return nullptr;
}

// Only records the request, which run_frame carries out later. A second request before then
// replaces the first, while an unknown name leaves an earlier one standing.
void App::load_scene(std::string_view name) {
    if (const SceneEntry* e = scene_entry(name))
        pending_load_ = *e;
    else
        log("scene load refused: no scene named \"" + std::string(name) + "\"");
}

void App::load_scene_async(int build_index) {
    if (const SceneEntry* e = scene_entry(build_index))
        pending_load_ = *e;
    else
        log("scene load refused: no scene with build index " + std::to_string(build_index));
}

Scene& App::load_scene_now(const SceneEntry& entry) {
    SceneSource src;
    src.file = entry.file;
    // Without a set prefab folder, the one beside the scene file's own folder is used:
    // data/scenes/a gives data/prefabs.
    src.prefab_dir = prefab_dir_.empty() ? entry.file.parent_path().parent_path() / "prefabs" : prefab_dir_;
    src.name = entry.name;
    src.build_index = entry.build_index;
    src.files = scene_files_;
    // The new scene is built in full before adopt_scene drops the running one, so an exception
    // here comes before anything has been changed.
    std::unique_ptr<Scene> next = load_scene_file(*this, src);
    return adopt_scene(std::move(next));
}

// Loading a scene with the same build index keeps scene_memo_, and moving to another index clears
// it. The accumulator, slow-frame count, pause and time scale start over either way.
Scene& App::adopt_scene(std::unique_ptr<Scene> scene) {
    // The old scene goes first: nothing outlives a load but the app's own state.
    if (scene_ && scene && scene_->build_index() != scene->build_index()) scene_memo_.clear();
    scene_.reset();
    scene_ = std::move(scene);
    accumulator_ = 0;
    slow_frames_ = 0;
    pause_ = PauseReason::None;  // a new scene starts running, at full speed
    time_scale_ = 1;
    ++scene_loads_;
    ads_.scene_changed();  // an interstitial asked for at the end of the last run comes up now
    return *scene_;
}

// Every scene made here gets its own physics world but borrows the input, the sound wrapper and
// the step timer from the app, so it must not outlive the app.
std::unique_ptr<Scene> App::make_empty_scene(std::string name, int build_index) {
    auto scene = std::make_unique<Scene>(*this, std::move(name), build_index);
    scene->attach(std::make_unique<PhysicsWorld>(*scene)).set_step_observer(physics_timer_.get());
    scene->provide<App>(*this);
    scene->provide<Input>(input_);
    scene->provide<AudioBackend>(*scene_audio_);
    scene->provide<SceneSound>(*scene_audio_);  // the same output, naming audio sources
    return scene;
}

int App::active_build_index() const { return scene_ ? scene_->build_index() : -1; }

void App::apply_pending_load() {
    if (!pending_load_) return;
    // Copied and cleared before the load, so that a scene that fails is not tried again at the end
    // of every frame.
    const SceneEntry entry = *pending_load_;
    pending_load_.reset();
    try {
        load_scene_now(entry);
    } catch (const std::exception& e) {
        // A scene that fails to load leaves the current one running.
        log(std::string("scene load failed: ") + e.what());
    }
}

// ---------------------------------------------------------------------------------------------
// Pause

PauseReason App::pause_reason() const {
    // A pause that was asked for wins over a showing ad. Card is worked out from the ad service
    // here, so it ends by itself when the ad closes.
    if (pause_ != PauseReason::None) return pause_;
    return ads_.showing() ? PauseReason::Card : PauseReason::None;
}

void App::request_pause(PauseReason why) {
    if (why != PauseReason::Player && why != PauseReason::Focus && why != PauseReason::Hold)
        throw std::invalid_argument("only the player, the window or a hold asks for a pause");
    // While the game is already paused the earlier reason stands.
    if (!paused()) pause_ = why;
}

// ---------------------------------------------------------------------------------------------
// Services

bool App::set_time_scale(float s) {
    // Zero is allowed and stops game time, while run_frame goes on calling the frame hooks with a
    // dt of 0. NaN, infinities and negative values are refused.
    if (std::isfinite(s) && s >= 0) {
        time_scale_ = s;
        return true;
    }
    // Only the first refusal is logged, so a caller that sends a bad value every frame does not
    // flood the log.
    if (!time_scale_refused_) {
        time_scale_refused_ = true;
        log("time scale " + std::to_string(s) + " refused (it must be a finite number of 0 or more); it stays " +
            std::to_string(time_scale_));
    }
    return false;
}

bool is_web_address(std::string_view url) {
    std::string_view rest;
    if (url.starts_with("http://"))
        rest = url.substr(7);
    else if (url.starts_with("https://"))
        rest = url.substr(8);
    else
        return false;
    if (rest.empty() || rest.front() == '/') return false;  // no host
    // Spaces and control characters are refused. Without the cast, bytes from 0x80 up would be
    // negative where char is signed, and would be refused as well.
    for (char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
    return true;
}

bool App::open_url(std::string_view url) {
    if (!is_web_address(url)) {
        log("open URL refused (only http and https addresses are opened): \"" + std::string(url) + "\"");
        return false;
    }
    opened_urls_.emplace_back(url);
    // With no opener set, the address is still recorded and the call still returns true.
    if (url_opener_) url_opener_(std::string(url));
    return true;
}

void App::play_clip(std::string_view clip, float volume, AudioSourceId source) {
    // Frames that are simulated again must not sound or log their clips a second time.
    if (resimulating_) return;
    // At 4096 entries the oldest 2048 go and the new one makes 2049, so the space reserved in the
    // constructor is not outgrown.
    if (played_.size() >= kMaxPlayedKept) played_.erase(played_.begin(), played_.begin() + kMaxPlayedKept / 2);
    // Each name is stored once, behind a pointer, so its string keeps its address when clip_names_
    // grows.
    auto name = std::find_if(clip_names_.begin(), clip_names_.end(), [&](const auto& n) { return *n == clip; });
    if (name == clip_names_.end()) name = clip_names_.insert(name, std::make_unique<const std::string>(clip));
    played_.push_back({**name, volume, scene_ ? scene_->game_time() : 0.0});
    audio_.play(clip, volume, source);
}

void App::set_source_volume(AudioSourceId source, float volume) { audio_.set_source_volume(source, volume); }

// The scene's volume and the master volume are kept apart and multiplied: 0.5 and 0.4 send 0.2 to
// the backend. Changing one leaves the other as it was.
void App::set_listener_volume(float v) {
    listener_volume_ = v;
    audio_.set_listener_volume(v * master_volume_);
}

void App::set_master_volume(float v) {
    // NaN has to be caught before the clamp, which would let it through because comparisons with
    // NaN are false.
    master_volume_ = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f;
    audio_.set_listener_volume(listener_volume_ * master_volume_);
}

void App::note_input(const RawInput& raw) {
    for (const PointerEvent& e : raw.pointer)
        if (e.id != 0) touch_seen_ = true;
    for (const KeyEvent& e : raw.keys)
        if (e.pad == kKeyboard && e.down) keys_seen_ = true;
}

// ---------------------------------------------------------------------------------------------
// Snapshots

InterstitialService& App::ads() { return *game_ads_; }

// These changes lie outside a snapshot, so restore_state does not undo them. Comparing two
// readings shows whether any happened in between.
std::uint64_t App::outside_changes() const { return prefs_.writes() + device_settings_.writes() + game_ads_->changes; }

void App::save_state(AppSnapshot& into) {
    if (!scene_) throw std::logic_error("saving the game state with no scene running");
    into.scene.save(*scene_);
    into.random = random();
    into.input = input_;
    into.pause = pause_;
    into.time_scale = time_scale_;
    into.frame_dt = frame_dt_;
    into.real_dt = real_dt_;
    into.alpha = alpha_;
    into.listener_volume = listener_volume_;
    into.accumulator = accumulator_;
    into.frame_count = frame_count_;
    into.audio_sources = audio_sources_;
    into.slow_frames = slow_frames_;
    into.time_scale_refused = time_scale_refused_;
    // The memo changes at a round's end: comparing first keeps the copy (and its nodes) for then.
    if (into.scene_memo != scene_memo_) into.scene_memo = scene_memo_;
}

void App::restore_state(AppSnapshot& from) {
    if (!scene_ || from.scene.scene() != scene_.get())
        throw std::logic_error("a game state is restored into the scene it was saved of");
    from.scene.restore(*scene_);
    // A load requested since the save belongs to the stretch being undone, so it is dropped.
    pending_load_.reset();
    random() = from.random;
    input_ = from.input;
    pause_ = from.pause;
    time_scale_ = from.time_scale;
    frame_dt_ = from.frame_dt;
    real_dt_ = from.real_dt;
    alpha_ = from.alpha;
    // Goes through the setter so that the backend hears of the change too, scaled by the master
    // volume, which the snapshot does not hold.
    if (listener_volume_ != from.listener_volume) set_listener_volume(from.listener_volume);
    accumulator_ = from.accumulator;
    frame_count_ = from.frame_count;
    audio_sources_ = from.audio_sources;
    slow_frames_ = from.slow_frames;
    time_scale_refused_ = from.time_scale_refused;
    if (scene_memo_ != from.scene_memo) scene_memo_ = from.scene_memo;
}

// ---------------------------------------------------------------------------------------------
// The frame

void App::dispatch_taps() {
    if (!scene_) return;
    for (const std::string& path : input_.taps()) {
        // Looked up afresh for each tap, since the handler of an earlier tap may have switched
        // this object off.
        GameObject* o = scene_->find_path(path);
        if (!o || !o->active()) {
            log("tap ignored: no active UI object \"" + path + "\"");
            continue;
        }
        if (Button* b = o->get<Button>())
            b->tap();
        else
            log("tap ignored: \"" + path + "\" has no button");
    }
}

void App::run_frame(float real_dt) {
    if (!scene_) return;
    physics_of(*scene_).make_current();
    ++frame_count_;
    ++profile_.frames;
    // Written as a negation so that NaN, like a negative time, becomes 0.
    if (!(real_dt >= 0)) real_dt = 0;
    real_dt_ = std::min(real_dt, kMaxFrameDelta);
    // The scale is applied after the cap, so at a scale of 2 one frame can pass up to twice
    // kMaxFrameDelta of game time.
    frame_dt_ = real_dt_ * time_scale_;
    if (!resimulating_) {
        ads_.update(real_dt_);
        audio_.advance(real_dt_);
        log_clock_ += real_dt_;
    }
    if (log_clock_ >= kLogIntervalSeconds) {
        log_clock_ = 0;
        end_log_interval();
    }
    // An interstitial takes the screen: no game time passes and the game hears no input while it
    // shows; Escape (Back) or the close button, both arriving as Escape, close it once it may be.
    if (ads_.showing()) {
        frame_dt_ = 0;
        if (input_.key_down(Key::Escape) && ads_.can_close()) ads_.dismiss();
        retry_failed_saves();
        // Leaving here also keeps a pending scene load waiting until the ad is gone. The frame
        // that closes the ad still passes no game time.
        return;
    }
    Scene* scene = scene_.get();
    scene->advance_game_time(frame_dt_);

    {
        PhaseTimer t(profiling_, profile_.input);
        // Components waiting for their first-enabled hook (a scene loaded at the end of the last
        // frame, or objects switched on since) start before this frame's taps can reach them.
        set_context_dt(frame_dt_);
        scene->run_pending_starts();
        dispatch_taps();
    }

    // Fixed steps on game time.
    accumulator_ += frame_dt_;
    int steps = 0;
    double slowest_physics = 0;
    // With 2.5 steps of time saved up and a cap that allows it, two steps run and half a step is
    // carried over, which makes alpha_ 0.5.
    while (accumulator_ >= kFixedStep && steps < kMaxStepsPerFrame) {
        set_context_dt(kFixedStep);
        if (fixed_observer_) fixed_observer_(true);
        {
            PhaseTimer t(profiling_, profile_.fixed_hooks);
            scene->run_pending_starts();
            // The hooks run before the physics step, so forces they add count in it; contacts are
            // handed out once the step is done.
            scene->run_fixed_step();
        }
        {
            PhaseTimer t(profiling_, profile_.physics);
            // Measured even with profiling off, because note_physics_time needs it to stop a run
            // that has become too slow.
            const double t0 = step_clock_now();
            physics_of(*scene).step(kFixedStep);
            slowest_physics = std::max(slowest_physics, step_clock_now() - t0);
        }
        {
            PhaseTimer t(profiling_, profile_.contacts);
            physics_of(*scene).dispatch_contacts();
        }
        if (fixed_observer_) fixed_observer_(false);
        accumulator_ -= kFixedStep;
        ++steps;
        ++profile_.fixed_steps;
    }
    // Less than one step of leftover time is kept for the next frame. A whole step or more is
    // thrown away, so the game slows down instead of trying to catch up.
    if (steps == kMaxStepsPerFrame && accumulator_ >= kFixedStep) accumulator_ = 0;  // no spiral
    if (steps > 0) note_physics_time(slowest_physics);
    alpha_ = static_cast<float>(accumulator_ / kFixedStep);

    // The loop above leaves the context at kFixedStep, but frame hooks and delayed calls need the
    // frame's own time.
    set_context_dt(frame_dt_);
    {
        PhaseTimer t(profiling_, profile_.frame_hooks);
        scene->run_pending_starts();
        scene->run_frame();
    }
    {
        PhaseTimer t(profiling_, profile_.delayed);
        scene->run_due_calls();
    }
    scene->flush_destroyed();
    // While loads are held the request stays pending, and the end of a later frame picks it up.
    if (!hold_loads_) apply_pending_load();
    retry_failed_saves();
}

// Only the difference between two readings has a meaning, as the starting point is arbitrary. A
// set step_clock_ takes the place of the steady clock.
double App::step_clock_now() const {
    if (step_clock_) return step_clock_();
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

void App::note_physics_time(double slowest) {
    // The slow frames must follow each other: one frame within the limit sets the count back to 0.
    // A frame without a fixed step is not reported and leaves the count alone.
    slow_frames_ = slowest > kSlowStepSeconds ? slow_frames_ + 1 : 0;
    // Once stop_reason_ is filled, further slow frames neither log nor call quit again.
    if (slow_frames_ < kSlowFramesToStop || !stop_reason_.empty()) return;
    const std::size_t bodies = physics_of(*scene_).body_count();
    char took[32];
    std::snprintf(took, sizeof took, "%.1f", slowest);
    stop_reason_ = "the physics is too slow to go on: a physics step took over " +
                   std::to_string(static_cast<int>(kSlowStepSeconds)) + " s in each of the last " +
                   std::to_string(kSlowFramesToStop) + " frames (the last " + took + " s, " + std::to_string(bodies) +
                   (bodies == 1 ? " body" : " bodies") + " in scene \"" + scene_->name() + "\")";
    log("run stopped: " + stop_reason_);
    quit();
}

// Saves that failed (locked file, full disk) are tried again now and then, never in a way that
// holds the frame up for more than the store's short wait.
void App::retry_failed_saves() {
    prefs_.retry_if_due();
    if (std::optional<std::string> line = prefs_.take_status_line()) log(*line);
}

}  // namespace ragbrawl
