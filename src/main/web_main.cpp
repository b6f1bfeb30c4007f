// Entry point of the browser build: the same session and frame as the desktop window, driven by
// the browser's animation frames instead of a blocking loop. The page address may carry
// ?scene=NAME&seed=N&autopilot=1&profile=1, and ?online=create|join&room=CODE for a side of an
// online duel (the page brings the data channel; other parameters are left to the page).
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "main/autopilot.hpp"
#include "main/cli.hpp"
#include "main/frame_driver.hpp"
#include "main/frame_io.hpp"
#include "main/game_session.hpp"
#include "main/page_options.hpp"
#include "main/replay.hpp"
#include "main/state_hash.hpp"
#include "main/web_replay.hpp"
#include "main/window_io.hpp"
#include "online/online_query.hpp"
#include "online/rollback_session.hpp"
#include "platform/device/card_layout.hpp"
#include "platform/sdl/sdl_input.hpp"
#include "platform/sdl/sdl_window.hpp"
#include "platform/services/ads_default.hpp"
#include "platform/services/device_settings.hpp"
#include "platform/services/prefs.hpp"
#include "platform/services/prefs_keyvalue.hpp"
#include "platform/services/ui.hpp"
#include "platform/web/local_storage.hpp"
#include "platform/web/web_audio.hpp"
#include "platform/web/web_device.hpp"
#include "platform/web/web_page.hpp"
#include "ui/duel_rounds_ui.hpp"

// The page's data channel to the other side of an online duel (src/main/web_online.js).
extern "C" void ragbrawl_online_send(const std::uint8_t* bytes, int size);
// The page's "Play online": opens a room and shows its waiting screen (src/main/web_online.js).
extern "C" void ragbrawl_online_open();
// Leaves an online duel for the page's own duel.
extern "C" void ragbrawl_online_leave();

namespace ragbrawl {

namespace {

// A UI object as the page's tests read it: its rect in drawable pixels, the same in CSS pixels,
// its texts' font size in CSS pixels, whether it takes taps, and its layer.
nlohmann::json ui_answer(const GameObject& o, const ScreenMetrics& screen) {
    using nlohmann::json;
    const ScreenRect s = o.get<UIRect>()->screen_rect(screen);
    const float css = screen.pixel_ratio, scale = ui_scale(screen);
    json texts = json::array();
    for (const Text* t : o.get_all<Text>())
        if (t->alive() && !t->text.empty()) texts.push_back({{"text", t->text}, {"px", t->font_size * scale / css}});
    const Button* b = o.get<Button>();
    return json{{"path", o.path()},
                {"x", s.x},
                {"y", s.y},
                {"w", s.w},
                {"h", s.h},
                {"css", {{"x", s.x / css}, {"y", s.y / css}, {"w", s.w / css}, {"h", s.h / css}}},
                {"texts", texts},
                {"button", b != nullptr && b->alive() && !(b->component.empty() && b->handler.empty())},
                {"layer", ui_layer(o)}};
}

// One page origin is one player's data folder: saved progress and device settings are one
// document each in its local storage.
constexpr const char* kPrefsKey = "ragbrawl/prefs";
constexpr const char* kDeviceKey = "ragbrawl/device";
constexpr const char* kUnsavedWarning =
    "Progress is not being saved right now (this browser's storage is full or blocked); the game keeps trying.";

// Window size in CSS pixels; SDL sizes the canvas from its style and the device pixel ratio.
WindowOptions page_window() {
    WindowOptions wo;
    double w = 0, h = 0;
    emscripten_get_element_css_size("#canvas", &w, &h);
    if (w >= 1 && h >= 1) {
        wo.width = static_cast<int>(w);
        wo.height = static_cast<int>(h);
    }
    wo.asset_dir = "/assets";
    return wo;
}

double now_seconds() { return emscripten_get_now() / 1000.0; }

const char* pause_name(PauseReason why) {
    switch (why) {
        case PauseReason::None:
            return "none";
        case PauseReason::Player:
            return "player";
        case PauseReason::Focus:
            return "focus";
        case PauseReason::Card:
            return "card";
        case PauseReason::Hold:
            return "hold";
    }
    return "none";
}

// The data file is mounted at /assets.
Options in_page(Options o) {
    if (o.asset_dir.empty()) o.asset_dir = "/assets";
    return o;
}

// A replay runs its own seed and scene; nothing steers it but its frames.
Options for_replay(Options o, const std::optional<Replay>& replay) {
    if (!replay) return o;
    o.seed = replay->seed;
    o.scene = replay->scene;
    o.autopilot = false;
    return o;
}

class WebGame {
public:
    explicit WebGame(const Options& options, std::optional<Replay> replay = {},
                     std::optional<OnlineRequest> online = {})
        : options_(in_page(for_replay(options, replay))),
          window_(page_window()),
          replay_(std::move(replay)),
          online_(std::move(online)) {
        auto open_saves = [this] {
            SessionSaves saves;
            if (replay_) {
                // A replay plays from the progress it was recorded with (a JSON one from none), in
                // memory: the player's own saves and settings are neither read nor written.
                replay_area_.values[kReplayKey] =
                    encode_pref_document({replay_->progress.begin(), replay_->progress.end()});
                saves.prefs = open_keyvalue_store(replay_area_, kReplayKey);
                saves.open_device_settings = [this](DeviceSettings& settings) {
                    replay_area_.values[kReplayDeviceKey] = device_document(*replay_);
                    return settings.open(replay_area_, kReplayDeviceKey);
                };
                return saves;
            }
            saves.prefs = open_keyvalue_store(storage_, kPrefsKey);
            saves.open_device_settings = [this](DeviceSettings& settings) {
                device_notice_ = settings.open(storage_, kDeviceKey);
                return device_notice_;
            };
            return saves;
        };
        session_ = GameSession::start(options_, open_saves, audio_, ads_, std::cerr);
        App& app = *session_->app;
        app.set_device_features(features_);
        app.set_url_opener([](const std::string& url) { page_open_url(url); });
        app.set_profiling(options_.profile);
        // The page, not the canvas, tells that progress is not saved: one notice at a time.
        driver_ = std::make_unique<FrameDriver>(app, *session_->prefs, ads_);
        if (online_) {
            start_online();
        } else if (options_.autopilot) {
            driver_->add_input([this](std::uint64_t frame, InputState& state) {
                autopilot_.drive(*session_->app->active_scene(), frame, state);
            });
        }
        driver_->add_sink(screen_);
        if (online_) {
            // One side's inputs cannot replay a match both played: no recording.
        } else if (replay_) {
            playback_.emplace(window_, input_, *replay_);
            driver_->add_input([this](std::uint64_t frame, InputState& state) {
                const ReplayFrame& recorded = replay_->frames[static_cast<std::size_t>(frame)];
                state = recorded.input;
                if (recorded.focus_pause) driver_->request_focus_pause();
            });
        } else {
            // Every run from the page's start, for "Share replay".
            recorder_.emplace(options_.seed, options_.scene, *session_->prefs, app.device_settings());
            driver_->add_sink(*recorder_);
            app.set_replay_sharer([this] { share_replay(); });
        }
        // A page that plays online already, or a replay, offers no room of its own.
        if (!online_ && !replay_) app.set_online_opener([] { ragbrawl_online_open(); });
        // The page shows one notice at a time: both problems in one.
        std::string notice = session_->prefs->notice();
        if (session_->prefs->written_by_newer_build()) {
            page_message(PageMessage::UpdateNeeded, notice);
            notice.clear();
        }
        if (!device_notice_.empty()) notice += (notice.empty() ? "" : " ") + device_notice_;
        if (!notice.empty()) page_message(PageMessage::Notice, notice);
        last_ = now_seconds();
    }

    void frame();
    void gesture() { audio_.start(); }
    // The player tapped the start screen: the game's time begins with the next frame.
    void begin();
    void set_visible(bool visible);
    // The page's safe-area insets, CSS pixels.
    void set_insets(const ScreenInsets& css) { window_.set_safe_insets(css); }
    // A small read-only view of the running game for the page's tests and tools, as JSON;
    // valid until the next call.
    const char* query(std::string_view what);
    bool stopped() const { return stopped_; }
    // A packet from the other side of an online duel.
    void online_receive(std::span<const std::uint8_t> bytes) {
        if (online_session_) online_session_->receive(bytes, now_seconds());
    }

private:
    void start_online();
    // Saving failing, or working again, is told on the page as well as across the canvas.
    void report_saving();
    void share_replay();
    void replay_frame(double now);
    static constexpr const char* kReplayKey = "replay";
    static constexpr const char* kReplayDeviceKey = "replay/device";

    Options options_;
    SdlWindow window_;
    WebAudio audio_;
    SdlInput input_;
    DefaultInterstitialService ads_;
    LocalStorageArea storage_;
    std::string device_notice_;
    WebDeviceFeatures features_;  // lent to the app, so declared before the session
    std::unique_ptr<GameSession> session_;
    std::unique_ptr<FrameDriver> driver_;
    std::optional<Replay> replay_;
    MemoryArea replay_area_;
    std::optional<ReplayPlayback> playback_;
    double replay_due_ = 0;  // real seconds the replay is behind
    std::optional<ReplayRecorder> recorder_;
    bool hidden_ = false;
    Autopilot autopilot_;
    std::optional<OnlineRequest> online_;
    std::unique_ptr<RollbackSession> online_session_;
    bool agree_ = false;             // this player asked for a rematch
    std::uint64_t agree_loads_ = 0;  // the scene loads then: the next load is the new match
    double last_ = 0, frame_dt_ = 0;
    // One frame per animation frame that is due, timed by the browser's clock (frame() decides).
    WindowSource source_{window_, input_, [this] { return frame_dt_; }, [] { page_toggle_fullscreen(); }};
    ScreenSink screen_{window_, source_};
    bool stopped_ = false, shown_first_ = false, saving_failed_ = false;
    bool started_ = false;  // no frame runs before the start screen's tap
    std::string answer_;
    double busy_ = 0, busy_ms_ = 0;  // time inside frame(), per frame
    double busy_clock_ = 0;
    int busy_frames_ = 0;
};

// The session runs the frames: this side's mapped input (or its autopilot) is its own player's.
void WebGame::start_online() {
    const int side = online_->side;
    online_session_ = std::make_unique<RollbackSession>(*session_->app, side, [](std::span<const std::uint8_t> b) {
        ragbrawl_online_send(b.data(), static_cast<int>(b.size()));
    });
    if (options_.autopilot) {
        autopilot_ = Autopilot(side, true);
        driver_->add_input([this](std::uint64_t, InputState& state) {
            autopilot_.drive(*session_->app->active_scene(), online_session_->counters().frames, state);
        });
    }
    // The duel's screen is split between two players; on one phone both halves steer its own.
    // The winner screen's taps never reach the game here (they are this side's alone): Rematch
    // becomes this player's yes in the inputs until the new match loads, Back leaves the room.
    driver_->set_runner([this, side](float, const InputState& in) {
        const auto me = static_cast<std::size_t>(side), other = 1 - me;
        const bool mine = in.joystick[me].x != 0 || in.joystick[me].y != 0;
        const auto& stick = mine ? in.joystick[me] : in.joystick[other];
        const std::uint64_t loads = session_->app->scene_loads();
        if (agree_ && loads != agree_loads_) agree_ = false;
        for (const std::string& tap : in.taps) {
            if (tap == "duel/rematch" && !agree_) {
                agree_ = true;
                agree_loads_ = loads;
            } else if (tap == "duel/back") {
                ragbrawl_online_leave();
            }
        }
        online_session_->tick({stick.x, stick.y, in.fire1_held[me] || in.fire1_held[other], agree_}, now_seconds());
    });
}

void WebGame::begin() {
    if (started_) return;
    started_ = true;
    last_ = now_seconds();
}

void WebGame::set_visible(bool visible) {
    hidden_ = !visible;
    audio_.set_paused(!visible);
    // Before the start nothing runs, so there is no game to pause.
    if (!started_) return;
    // A hidden replay stands still; the recorded game never heard of the tab.
    if (replay_) {
        last_ = now_seconds();
        return;
    }
    driver_->set_visible(visible);
    // A hidden page gets no animation frames: the frame that takes up the pause runs now, or
    // the player would come back to the fight running instead of to the pause overlay.
    if (!visible && !stopped_) {
        frame_dt_ = 0;
        if (!driver_->step(source_)) stopped_ = true;
    }
    if (!visible) {
        RawInput released;  // the driver has let go of everything already
        input_.release_all(released);
    }
    // No game time passes while hidden: the next frame starts its clock afresh.
    last_ = now_seconds();
}

void WebGame::report_saving() {
    const PrefStore& prefs = *session_->prefs;
    // Progress a newer build saved is never written: the update notice already says so.
    const bool failed = !prefs.save_error().empty() && !prefs.written_by_newer_build();
    if (failed == saving_failed_) return;
    saving_failed_ = failed;
    page_message(PageMessage::Saving,
                 failed ? std::string(kUnsavedWarning) : std::string("Progress is being saved again."));
}

void WebGame::share_replay() {
    try {
        page_share_replay(recorder_->replay().to_bytes());
    } catch (const ReplayError& e) {
        page_message(PageMessage::Notice, std::string("The replay cannot be shared: ") + e.what());
    }
}

// One recorded frame when its time has come, at the browser's pace; its delta is the recorded one.
void WebGame::replay_frame(double now) {
    const double passed = now - last_;
    last_ = now;
    if (hidden_ || playback_->ended()) return;
    // A slower screen gets up to four recorded frames per animation frame; a stall is not caught up.
    // A long recorded frame (the page was loading) still comes, in its time.
    replay_due_ = std::min(replay_due_ + passed, std::max(0.1, playback_->next_dt()));
    for (int i = 0; i < 4 && !playback_->ended() && replay_due_ >= playback_->next_dt() - 0.002; ++i) {
        replay_due_ -= playback_->next_dt();
        if (!driver_->step(*playback_) && !playback_->ended()) stopped_ = true;
    }
    page_replay_progress(playback_->played(), playback_->frames(), playback_->ended());
}

void WebGame::frame() {
    if (!started_) return;
    App& app = *session_->app;
    const double now = now_seconds();
    if (replay_) {
        replay_frame(now);
        if (!shown_first_) {
            shown_first_ = true;
            page_first_frame();
        }
        return;
    }
    const int fps = app.target_frame_rate();
    // Screens faster than the target frame rate skip animation frames (2 ms of slack for jitter).
    if (fps > 0 && now - last_ < 1.0 / fps - 0.002) return;
    frame_dt_ = now - last_;
    last_ = now;
    if (!driver_->step(source_)) stopped_ = true;
    report_saving();

    busy_ += now_seconds() - now;
    busy_clock_ += frame_dt_;
    ++busy_frames_;
    if (busy_clock_ >= 0.5) {
        busy_ms_ = busy_ / busy_frames_ * 1000.0;
        busy_ = busy_clock_ = 0;
        busy_frames_ = 0;
    }
    if (!shown_first_) {
        shown_first_ = true;
        page_first_frame();
    }
    if (stopped_ || app.quit_requested()) {
        stopped_ = true;
        page_message(PageMessage::Ended,
                     app.stop_reason().empty()
                         ? std::string("Ragbrawl was closed. Reload the page to play again.")
                         : "Ragbrawl stopped: " + app.stop_reason() + ". Reload the page to play again.");
    }
}

const char* WebGame::query(std::string_view what) {
    using nlohmann::json;
    App& app = *session_->app;
    Scene& scene = *app.active_scene();
    const PrefStore& prefs = *session_->prefs;
    answer_ = "null";
    if (what == "state") {
        const InputState& in = app.input().state();
        const ScreenRect close = card_layout(window_.screen()).close;
        answer_ = json{{"scene", scene.name()},
                       {"build_index", scene.build_index()},
                       {"frames", app.frame_count()},
                       {"fixed_steps", app.profile().fixed_steps},
                       {"game_time", scene.game_time()},
                       {"time_scale", app.time_scale()},
                       {"started", started_},
                       {"pause_reason", pause_name(app.pause_reason())},
                       {"paused", !driver_->running()},
                       {"hold", app.pause_reason() == PauseReason::Hold},
                       {"card", ads_.showing()},
                       {"card_closable", ads_.can_close()},
                       {"card_close", {{"x", close.x}, {"y", close.y}, {"w", close.w}, {"h", close.h}}},
                       {"unsaved", prefs.unsaved()},
                       {"save_error", prefs.save_error()},
                       {"volume", app.master_volume()},
                       {"fps", driver_->fps()},
                       {"frame_ms", busy_ms_},
                       {"audio", audio_.state()},
                       {"width", window_.width()},
                       {"height", window_.height()},
                       {"joystick", {{in.joystick[0].x, in.joystick[0].y}, {in.joystick[1].x, in.joystick[1].y}}},
                       {"fire1", {in.fire1_held[0], in.fire1_held[1]}},
                       {"stopped", stopped_}}
                      .dump();
        if (playback_) {
            // A replay's digest, to compare with the desktop's --hash-every (a few ms: replays only).
            json j = json::parse(answer_);
            j["hash"] = hash_text(state_hash(app));
            j["replay"] = {
                {"frame", playback_->played()}, {"frames", playback_->frames()}, {"ended", playback_->ended()}};
            answer_ = j.dump();
        }
        if (online_session_) {
            json j = json::parse(answer_);
            j["online"] = online_answer(online_session_->counters());
            j["online"]["side"] = online_session_->side();
            j["online"]["rematch_asked"] = agree_;
            // Who is who, for the page's line under the fight: the duel's own names.
            if (const GameObject* r = scene.find_path("hud/rounds"))
                if (const auto* rounds = r->get<Duel_Rounds_UI>())
                    j["online"]["names"] = {rounds->name(0), rounds->name(1)};
            j["confirmed"] = confirmed_answer(online_session_->counters());
            answer_ = j.dump();
        }
        return answer_.c_str();
    }
    const auto colon = what.find(':');
    const std::string_view kind = what.substr(0, colon);
    const std::string arg(colon == std::string_view::npos ? std::string_view() : what.substr(colon + 1));
    if (kind == "object") {
        const GameObject* o = scene.find_path(arg);
        if (o) answer_ = json{{"x", o->position().x}, {"y", o->position().y}, {"active", o->active()}}.dump();
    } else if (kind == "ui") {
        const ScreenMetrics screen = window_.screen();
        if (arg == "*") {
            json all = json::array();
            for (GameObject* o : ui_draw_order(scene)) all.push_back(ui_answer(*o, screen));
            answer_ = all.dump();
        } else if (GameObject* o = scene.find_path(arg); o && o->active() && o->get<UIRect>()) {
            answer_ = ui_answer(*o, screen).dump();
        }
    } else if (kind == "hash") {
        answer_ = json(hash_text(state_hash(app))).dump();
    } else if (kind == "screen") {
        const ScreenMetrics screen = window_.screen();
        const float css = screen.pixel_ratio;
        const CardLayout card = card_layout(screen);
        const auto rect = [css](const ScreenRect& r) {
            return json{{"x", r.x / css}, {"y", r.y / css}, {"w", r.w / css}, {"h", r.h / css}};
        };
        answer_ = json{{"width", screen.width},
                       {"height", screen.height},
                       {"pixel_ratio", css},
                       {"insets",
                        {{"top", screen.insets.top / css},
                         {"right", screen.insets.right / css},
                         {"bottom", screen.insets.bottom / css},
                         {"left", screen.insets.left / css}}},
                       {"ui_scale", ui_scale(screen) / css},
                       {"card",
                        {{"panel", rect(card.panel)},
                         {"close", rect(card.close)},
                         {"text", rect(card.text)},
                         {"title", rect(card.title)},
                         {"body", rect(card.body)},
                         {"hint", rect(card.hint)},
                         {"tag", rect(card.tag)},
                         {"title_px", card.title_px / css},
                         {"body_px", card.body_px / css},
                         {"hint_px", card.hint_px / css},
                         {"tag_px", card.tag_px / css}}}}
                      .dump();
    } else if (kind == "pref") {
        answer_ = std::to_string(prefs.get_int(arg));
    } else if (kind == "stored") {
        answer_ = std::to_string(prefs.stored_int(arg));
    }
    return answer_.c_str();
}

void run_frame(void* arg) {
    auto* game = static_cast<WebGame*>(arg);
    try {
        game->frame();
    } catch (const std::exception& e) {
        page_message(PageMessage::Fatal, std::string("Ragbrawl stopped: ") + e.what());
        emscripten_cancel_main_loop();
        return;
    }
    if (game->stopped()) emscripten_cancel_main_loop();
}

}  // namespace

}  // namespace ragbrawl

extern "C" {

EMSCRIPTEN_KEEPALIVE void ragbrawl_gesture(ragbrawl::WebGame* game) {
    if (!game) return;
    try {
        game->gesture();
    } catch (const std::exception& e) {
        std::cerr << "ragbrawl: sound: " << e.what() << "\n";
        ragbrawl::page_message(ragbrawl::PageMessage::Notice,
                               "Sound could not start in this browser; the game plays on without it.");
    }
}

EMSCRIPTEN_KEEPALIVE void ragbrawl_begin(ragbrawl::WebGame* game) {
    if (game) game->begin();
}

EMSCRIPTEN_KEEPALIVE void ragbrawl_set_visible(ragbrawl::WebGame* game, int visible) {
    if (game) game->set_visible(visible != 0);
}

// The page's safe-area insets in CSS pixels; what is not a number >= 0 reads as none.
EMSCRIPTEN_KEEPALIVE void ragbrawl_set_insets(ragbrawl::WebGame* game, float top, float right, float bottom,
                                              float left) {
    const auto clear = [](float v) { return std::isfinite(v) && v > 0 ? v : 0.0f; };
    if (game) game->set_insets({clear(top), clear(right), clear(bottom), clear(left)});
}

// A packet from the page's data channel; the page keeps the bytes.
EMSCRIPTEN_KEEPALIVE void ragbrawl_online_receive(ragbrawl::WebGame* game, const std::uint8_t* bytes, int size) {
    if (!game || !bytes || size < 0) return;
    try {
        game->online_receive({bytes, static_cast<std::size_t>(size)});
    } catch (const std::exception& e) {
        std::cerr << "ragbrawl: online: " << e.what() << "\n";
    }
}

// The answer lives until the next call.
EMSCRIPTEN_KEEPALIVE const char* ragbrawl_query(ragbrawl::WebGame* game, const char* what) {
    if (!game || !what) return "null";
    try {
        return game->query(what);
    } catch (const std::exception&) {
        return "null";
    }
}

}  // extern "C"

namespace {
using namespace ragbrawl;

// The game starts once the page knows whether it opened a replay (a ?replay=URL may still be
// downloading). A file that is no replay is refused in words and the game starts as usual.
std::unique_ptr<WebGame> start_game(Options options) {
    // Both sides of an online duel play the duel, seeded by the room.
    if (auto online = online_from_query(page_query())) {
        options.scene = "2";
        options.seed = room_seed(online->room);
        options.seed_given = true;
        return std::make_unique<WebGame>(options, std::nullopt, std::move(online));
    }
    std::string bytes, name, error;
    const PageReplay opened = page_replay(bytes, name, error);
    if (opened == PageReplay::Failed) page_replay_refused("This replay cannot be played: " + error);
    if (opened == PageReplay::Ready) {
        try {
            return std::make_unique<WebGame>(options, Replay::parse(bytes, name));
        } catch (const ReplayError& e) {
            page_replay_refused(std::string("This replay cannot be played: ") + e.what());
        }
    }
    return std::make_unique<WebGame>(options);
}

void boot(void*) {
    std::string bytes, name, error;
    if (page_replay(bytes, name, error) == PageReplay::Loading) return;
    emscripten_cancel_main_loop();
    std::unique_ptr<WebGame> game;
    try {
        game = start_game(options_from_query(page_query()));
    } catch (const std::exception& e) {
        page_message(PageMessage::Fatal, std::string("Ragbrawl cannot start: ") + e.what());
        return;
    }
    WebGame* handle = game.release();  // lives as long as the page
    // JavaScript, left as written.
    // clang-format off
    EM_ASM({ if (Module['ragbrawlStarted']) Module['ragbrawlStarted']($0); }, handle);
    // clang-format on
    emscripten_set_main_loop_arg(run_frame, handle, 0, 0);
}
}  // namespace

int main() {
    // Waits a frame at a time for a replay the page is still downloading.
    emscripten_set_main_loop_arg(boot, nullptr, 0, 0);
    return 0;
}
