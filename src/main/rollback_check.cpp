#include "main/rollback_check.hpp"

#include <stdexcept>
#include <utility>

namespace ragbrawl {

RollbackCheck::RollbackCheck(int frames_back) : back_(frames_back) {
    if (frames_back < 1) throw std::invalid_argument("the rollback check goes back at least 1 frame");
    ring_.resize(static_cast<std::size_t>(frames_back) + 1);
}

void RollbackCheck::before_frame(const App& app, float dt, const InputState& input, bool focus_pause) {
    dt_ = dt;
    input_ = input;
    focus_pause_ = focus_pause;
    // While the ad card shows, the frame is the card's: its clock is not part of the game state,
    // so no rollback reaches back over it.
    card_frame_ = app.pause_reason() == PauseReason::Card;
    ran_ = true;
    outside_changes_ = app.outside_changes();
}

void RollbackCheck::after_frame(App& app) {
    if (!app.active_scene() || !std::exchange(ran_, false)) return;
    // A snapshot is of one scene and the game's own state: a load, a frame the card held or one
    // that reached outside the game starts the ring again.
    if (!started_ || app.scene_loads() != loads_seen_ || card_frame_ || app.outside_changes() != outside_changes_) {
        started_ = true;
        loads_seen_ = app.scene_loads();
        frame_ = 0;
    }
    Frame& now = at(frame_);
    now.dt = dt_;
    now.input = input_;
    now.focus_pause = focus_pause_;
    app.save_state(now.state);
    ++frame_;
    const auto back = static_cast<std::uint64_t>(back_);
    if (frame_ <= back) return;
    const std::uint64_t last = frame_ - 1;
    app.restore_state(at(last - back).state);
    app.set_resimulating(true);
    for (std::uint64_t f = last - back + 1; f <= last; ++f) {
        Frame& again = at(f);
        if (again.focus_pause) app.request_pause(PauseReason::Focus);
        app.input().begin_frame(again.input);
        app.run_frame(again.dt);
        app.save_state(again.state);
    }
    app.set_resimulating(false);
    ++rollbacks_;
}

std::size_t RollbackCheck::state_bytes() const {
    return frame_ == 0 ? 0 : ring_[static_cast<std::size_t>((frame_ - 1) % ring_.size())].state.bytes();
}

}  // namespace ragbrawl
