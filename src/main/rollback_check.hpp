// The rollback check: the game state is saved after every frame and, once K frames are kept, the
// game goes back K frames and plays them again with the inputs they had, as an online game that
// hears a late input would. A run with it must print what the plain run prints. The frames played
// again make no sound and do not move the ad card's clock: they were heard already. What lies
// outside the game state (the saves, the device's settings, the ad service, a scene load, the ad
// card's frames) is never played twice: a frame that reached it starts the saved frames afresh.
#pragma once

#include <cstdint>
#include <vector>

#include "main/frame_driver.hpp"
#include "platform/app/app.hpp"

namespace ragbrawl {

class RollbackCheck {
public:
    explicit RollbackCheck(int frames_back);

    // Before a frame runs: what the app is about to hear.
    void before_frame(const App& app, float dt, const InputState& input, bool focus_pause);
    // After it: saves the state and, with K frames kept, goes back K frames and plays them again.
    void after_frame(App& app);

    std::uint64_t rollbacks() const { return rollbacks_; }
    int frames_back() const { return back_; }
    // The size of one saved state, after the last frame.
    std::size_t state_bytes() const;

private:
    struct Frame {
        AppSnapshot state;  // after the frame
        float dt = 0;
        InputState input;
        bool focus_pause = false;
    };
    Frame& at(std::uint64_t frame) { return ring_[static_cast<std::size_t>(frame % ring_.size())]; }

    int back_;
    std::vector<Frame> ring_;
    std::uint64_t frame_ = 0;  // frames since the ring started
    std::uint64_t loads_seen_ = 0;
    bool started_ = false;
    // The frame about to run, until it has.
    float dt_ = 0;
    InputState input_;
    bool focus_pause_ = false;
    bool card_frame_ = false;
    bool ran_ = false;  // frames in the background run no game frame
    std::uint64_t outside_changes_ = 0;
    std::uint64_t rollbacks_ = 0;
};

// The check as a sink of a run: before the sinks that print the frame.
class RollbackSink final : public FrameSink {
public:
    explicit RollbackSink(int frames_back) : check_(frames_back) {}
    void set_app(App& app) { app_ = &app; }
    void ran(float dt, const InputState& input, bool focus_pause) override {
        if (app_) check_.before_frame(*app_, dt, input, focus_pause);
    }
    bool frame_done(FrameDriver& driver, double) override {
        check_.after_frame(driver.app());
        return true;
    }
    const RollbackCheck& check() const { return check_; }

private:
    App* app_ = nullptr;
    RollbackCheck check_;
};

}  // namespace ragbrawl
