// The advertising service used when no ad network is wired in: loads finish after a short delay
// of real time, an ad counts as loaded only while the pacing allows one, and a shown interstitial is a full-screen
// house promotion of the game's own shop or duel. A show request is held for the next scene change, so the card comes
// up between runs, never over the end of one. As on a phone, the card stays until the player closes it; its close
// button comes up after a short delay. No network and no threads: all progress happens in update().
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "platform/services/ads.hpp"

namespace ragbrawl {

class DefaultInterstitialService : public InterstitialService {
public:
    struct Timing {
        double load_seconds = 1.5;         // from load() to is_loaded()
        double close_after_seconds = 1.5;  // the close button comes up after this long
    };
    using LogSink = std::function<void(std::string_view)>;

    DefaultInterstitialService();
    // Throws std::invalid_argument naming the field when a timing is negative or not finite.
    explicit DefaultInterstitialService(Timing timing, LogSink log = {});

    Handle create(std::string_view ad_unit_id) override;
    void load(Handle h, const AdRequest& request) override;
    bool is_loaded(Handle h) const override;
    void show(Handle h) override;

    void set_pacing(const AdPacing& pacing) override { pacing_ = pacing; }
    void run_ended(std::int64_t device_runs, bool scored) override;
    void scene_changed() override;
    // Whether the caps let an ad be shown now.
    bool pacing_allows() const;
    void update(double real_dt) override;
    // Whether a show waits for the next scene change.
    bool show_pending() const { return pending_ != 0; }
    bool showing() const override { return shown_ != 0; }
    bool can_close() const override { return shown_ != 0 && shown_for_ >= timing_.close_after_seconds; }
    void fill_card(DrawCard& card) const override;
    bool dismiss() override;

    void set_log_sink(LogSink log) { log_ = std::move(log); }
    // Handles the service still tracks (older ones are forgotten past a small cap).
    std::size_t tracked() const { return ads_.size(); }

    // Interstitials nobody shows are dropped oldest first once this many are tracked.
    static constexpr std::size_t kMaxTracked = 32;

private:
    enum class State { Created, Loading, Loaded, Failed, Spent };
    struct Ad {
        Handle handle = 0;
        std::string ad_unit_id;
        State state = State::Created;
        double remaining = 0;  // seconds until a load completes
    };

    Ad* find(Handle h);
    const Ad* find(Handle h) const;
    void note(const std::string& line) const;

    Timing timing_;
    AdPacing pacing_;
    std::int64_t device_runs_ = 0;           // as of the last run's end
    std::int64_t scoring_since_shown_ = -1;  // -1: none shown yet, the wait is over
    double since_shown_ = -1;                // real seconds since the last show; -1: none yet
    LogSink log_;
    std::deque<Ad> ads_;
    Handle last_ = 0;
    Handle pending_ = 0;    // shown at the next scene change, 0 when none waits
    Handle shown_ = 0;      // handle on screen, 0 when no card is up
    double shown_for_ = 0;  // seconds the card has been up
    unsigned shows_ = 0;    // cards shown so far; the promotions take turns
};

}  // namespace ragbrawl
