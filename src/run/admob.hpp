// The game's side of the interstitial advertising service: keeps an interstitial loading from
// scene start and shows it when a run ends having scored.
#pragma once

#include <cstdint>

#include "platform/core/runtime.hpp"
#include "platform/services/ads.hpp"

namespace ragbrawl {

class AdMob : public Component {
public:
    static constexpr const char* kTypeName = "AdMob";
    static constexpr const char* kRunsKey = "runs";  // runs this device has ended, in its settings

    // Debug dumps show the handle through this copy; it is refreshed whenever the handle
    // changes and is never read back (the handle belongs to the service, not to scene data).
    std::int32_t interstitial = 0;

    template <class V>
    void describe(V& v) {
        v.field("interstitial", interstitial);
        v.step("InterstitialRequest", &AdMob::InterstitialRequest);
        v.step("InterstitialShow", &AdMob::InterstitialShow);
        v.step("GameEnd", &AdMob::GameEnd);
        v.step("GameStart", &AdMob::GameStart);
    }

    void on_start() override;

    // Keeps a ready ad; otherwise creates a fresh interstitial and loads it.
    void InterstitialRequest();
    // Asks the service to show the current interstitial, ready or not.
    void InterstitialShow();
    // Shows the interstitial if the run (Manager on "total") has scored at least 1; the first
    // call of a scene also counts the device's run for the service's pacing.
    void GameEnd();
    void GameStart();

    InterstitialService::Handle handle() const { return handle_; }

private:
    void set_handle(InterstitialService::Handle h);

    InterstitialService::Handle handle_ = 0;
    bool run_counted_ = false;
};

}  // namespace ragbrawl
