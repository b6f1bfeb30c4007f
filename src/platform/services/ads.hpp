// Interstitial advertising service as the game uses it: create for an ad-unit id, build an
// empty request, load in the background, ask whether loaded, show.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/device/draw_list.hpp"

namespace ragbrawl {

struct AdRequest {};  // empty: no targeting, keywords or test settings

// How often interstitials may come, the way ad networks cap them: none during a device's first
// runs, then at most one per so many runs that scored and per so many seconds.
struct AdPacing {
    int first_runs = 3;
    int scoring_runs_between = 3;
    double seconds_between = 120;
};

class InterstitialService {
public:
    using Handle = std::uint32_t;  // 0 = none
    virtual ~InterstitialService() = default;
    virtual Handle create(std::string_view ad_unit_id) = 0;
    virtual AdRequest build_request() { return {}; }
    virtual void load(Handle h, const AdRequest& request) = 0;
    virtual bool is_loaded(Handle h) const = 0;
    virtual void show(Handle h) = 0;

    // Pacing: the deployment's caps, and each run's end (how many runs the device has ended,
    // counting this one, and whether it scored). A service that paces reports no ad loaded while
    // a cap holds.
    virtual void set_pacing(const AdPacing&) {}
    virtual void run_ended(std::int64_t /*device_runs*/, bool /*scored*/) {}
    // The game moved on to another scene (the end of a run is a reload): a service that holds
    // its shows for the break between runs puts the card up now.
    virtual void scene_changed() {}
    // Background progress on real time; the default service finishes loads here.
    virtual void update(double /*real_dt*/) {}
    // Whether a full-screen ad is on screen, and what it shows.
    virtual bool showing() const { return false; }
    virtual void fill_card(DrawCard&) const {}
    // Whether the card may be closed yet (its close button is up).
    virtual bool can_close() const { return showing(); }
    // Takes the card down; returns false when none was up.
    virtual bool dismiss() { return false; }
};

}  // namespace ragbrawl
