/*
 * Takes an interstitial from a delayed load through a held show to dismissal. load() starts a
 * countdown on a handle from create(), and update() runs it down in real time until is_loaded()
 * can report the ad. show() only marks the handle as pending; scene_changed() turns it into the
 * visible card, which fill_card() describes and dismiss() removes. The pacing counters restart
 * when show() accepts a handle, not when its card appears, and they gate both is_loaded() and
 * show().
 */
#include "platform/services/ads_default.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace ragbrawl {

namespace {

// An infinite delay would never run out and a NaN would break the later comparisons, so both are
// refused along with negatives. Zero is valid and means no wait.
void check_timing(double v, const char* name) {
    if (!std::isfinite(v) || v < 0)
        throw std::invalid_argument(std::string("DefaultInterstitialService: ") + name +
                                    " must be a finite number of seconds >= 0, got " + std::to_string(v));
}

}  // namespace

DefaultInterstitialService::DefaultInterstitialService() : DefaultInterstitialService(Timing{}) {}

DefaultInterstitialService::DefaultInterstitialService(Timing timing, LogSink log)
    : timing_(timing), log_(std::move(log)) {
    check_timing(timing_.load_seconds, "load_seconds");
    check_timing(timing_.close_after_seconds, "close_after_seconds");
}

InterstitialService::Handle DefaultInterstitialService::create(std::string_view ad_unit_id) {
    // The handle is unsigned, so after its largest value it wraps to 0 and the second increment
    // makes it 1.
    if (++last_ == 0) ++last_;  // 0 means "none"
    // Forget the oldest interstitial that is not on screen; the caller has long replaced it.
    while (ads_.size() >= kMaxTracked) ads_.pop_front();
    ads_.push_back(Ad{last_, std::string(ad_unit_id), State::Created, 0});
    return last_;
}

void DefaultInterstitialService::load(Handle h, const AdRequest&) {
    Ad* ad = find(h);
    if (!ad) {
        note("ads: load of unknown interstitial " + std::to_string(h) + " ignored");
        return;
    }
    // A repeated load keeps the running countdown or the ready ad; an entry in another state goes
    // on below.
    if (ad->state == State::Loading || ad->state == State::Loaded) return;
    if (ad->ad_unit_id.empty()) {
        // What a network does with no unit to fill: the load fails and is not retried.
        ad->state = State::Failed;
        note("ads: load of interstitial " + std::to_string(h) + " failed: no ad-unit id configured");
        return;
    }
    ad->state = State::Loading;
    ad->remaining = timing_.load_seconds;
    // With a zero delay the ad is ready at once, without waiting for an update().
    if (ad->remaining <= 0) ad->state = State::Loaded;
}

bool DefaultInterstitialService::is_loaded(Handle h) const {
    const Ad* ad = find(h);
    // An ad held back by the pacing keeps its Loaded state, so it is reported again once the caps
    // lift, with no second load.
    return ad && ad->state == State::Loaded && pacing_allows();
}

bool DefaultInterstitialService::pacing_allows() const {
    // With first_runs = 3, the ends of runs 1 to 3 are refused and run 4 is the first to pass.
    // Zero switches this cap off, even while device_runs_ is still 0.
    if (pacing_.first_runs > 0 && device_runs_ <= pacing_.first_runs) return false;
    if (scoring_since_shown_ >= 0 && scoring_since_shown_ < pacing_.scoring_runs_between) return false;
    return since_shown_ < 0 || since_shown_ >= pacing_.seconds_between;
}

void DefaultInterstitialService::run_ended(std::int64_t device_runs, bool scored) {
    device_runs_ = device_runs;
    // Runs that score before the first show leave the counter at -1, which keeps that cap open.
    if (scored && scoring_since_shown_ >= 0) ++scoring_since_shown_;
}

void DefaultInterstitialService::show(Handle h) {
    Ad* ad = find(h);
    if (!ad || ad->state != State::Loaded) {
        note("ads: interstitial " + std::to_string(h) + " is not loaded; nothing shown");
        return;
    }
    if (!pacing_allows()) {
        note("ads: interstitial " + std::to_string(h) + " held back by the pacing; nothing shown");
        return;
    }
    // Only one card may wait or be up. Returning before any state changes leaves this ad Loaded
    // for a later show().
    if (shown_ != 0 || pending_ != 0) {
        note("ads: interstitial " + std::to_string(h) + " not shown: another is on screen or waiting");
        return;
    }
    ad->state = State::Spent;  // one show per loaded ad
    pending_ = h;
    // Moving both counters from -1 to 0 turns their caps on: by default the next show needs three
    // scoring runs and 120 seconds, whichever comes later.
    scoring_since_shown_ = 0;
    since_shown_ = 0;
}

void DefaultInterstitialService::scene_changed() {
    if (pending_ == 0) return;
    shown_ = pending_;
    pending_ = 0;
    // The close delay is measured from the moment the card appears, not from the show() that asked
    // for it.
    shown_for_ = 0;
    ++shows_;
}

void DefaultInterstitialService::update(double real_dt) {
    // A NaN step would leave a load's remaining time NaN, so it would never finish; a negative one
    // would lengthen the wait.
    if (!std::isfinite(real_dt) || real_dt <= 0) return;
    for (Ad& ad : ads_) {
        if (ad.state != State::Loading) continue;
        ad.remaining -= real_dt;
        if (ad.remaining <= 0) ad.state = State::Loaded;
    }
    if (shown_ != 0) shown_for_ += real_dt;
    // Adding time to -1 would turn "none yet" into a real count and start the cap before anything
    // was shown.
    if (since_shown_ >= 0) since_shown_ += real_dt;
}

void DefaultInterstitialService::fill_card(DrawCard& card) const {
    if (shown_ == 0) {
        // A full reset also clears the texts left by an earlier fill.
        card = DrawCard{};
        return;
    }
    card.visible = true;
    // House promotions: the game's own shop and duel, in turns.
    if (shows_ % 2 == 1) {
        card.art = CardArt::Shop;
        card.title = "Get tougher in the Shop";
        card.body =
            "Spend your coins on +1 hp and +1 stamina for every fight to come. Tap Shop on the card when a run ends.";
    } else {
        card.art = CardArt::Duel;
        card.title = "Challenge a friend";
        card.body =
            "Two fighters, one screen: each takes a half and fights for the rounds. Tap Duel at the start of a run.";
    }
    card.closable = can_close();
    if (card.closable) {
        card.dismiss_hint = "Tap X or press Esc / Back to continue";
    } else {
        // Rounded up: with a 1.5 s delay, a card up for 0.2 s has 1.3 s left and reads "2 s".
        const int left = static_cast<int>(std::ceil(timing_.close_after_seconds - shown_for_));
        card.dismiss_hint = "You can close this in " + std::to_string(std::max(left, 1)) + " s";
    }
}

bool DefaultInterstitialService::dismiss() {
    if (shown_ == 0) return false;
    // The spent entry is of no further use.
    for (auto it = ads_.begin(); it != ads_.end(); ++it)
        if (it->handle == shown_) {
            // Erasing can invalidate the deque's iterators, so the loop must stop here.
            ads_.erase(it);
            break;
        }
    shown_ = 0;
    shown_for_ = 0;
    return true;
}

// The pointer must not be kept across create() or dismiss(), which may remove the entry.
DefaultInterstitialService::Ad* DefaultInterstitialService::find(Handle h) {
    for (Ad& ad : ads_)
        if (ad.handle == h) return &ad;
    return nullptr;
}

const DefaultInterstitialService::Ad* DefaultInterstitialService::find(Handle h) const {
    for (const Ad& ad : ads_)
        if (ad.handle == h) return &ad;
    return nullptr;
}

void DefaultInterstitialService::note(const std::string& line) const {
    // Calling an empty std::function throws, so having no sink means silence.
    if (log_) log_(line);
}

}  // namespace ragbrawl
