/*
 * Runs the advertising around a run. A request that finds no loaded ad creates a new interstitial
 * and loads it under the new handle, and handle changes go through set_handle so the copy in scene
 * data keeps step. GameEnd reads the score from the Manager on "total" and throws before counting
 * the run if there is none.
 */
#include "run/admob.hpp"

#include <algorithm>

#include "platform/app/app.hpp"
#include "run/manager.hpp"

namespace ragbrawl {

void AdMob::on_start() {
    set_handle(app_of(*this).ads().create(app_of(*this).settings().ad_unit_id));
    const GameObject* total = scene().find("total");
    log(total ? std::string_view(total->name()) : std::string_view("null"));
    InterstitialRequest();
}

void AdMob::InterstitialRequest() {
    InterstitialService& ads = app_of(*this).ads();
    if (ads.is_loaded(handle_)) return;  // a ready ad waits for the next show
    set_handle(ads.create(app_of(*this).settings().ad_unit_id));
    const AdRequest request = ads.build_request();
    ads.load(handle_, request);
}

void AdMob::InterstitialShow() { app_of(*this).ads().show(handle_); }

void AdMob::GameEnd() {
    const GameObject* total = scene().find("total");
    const Manager* manager = total ? total->get<Manager>() : nullptr;
    if (!manager) throw MissingReference("scene object \"total\" with a Manager");
    if (!run_counted_) {
        // The device's runs pace the ads; a scene is one run however many fighters it loses.
        run_counted_ = true;
        App& a = app_of(*this);
        // A negative count is lifted to 0 before the cast: a stored -3 makes this run 1, a stored
        // 7 makes it run 8. If saving fails, the service still gets the new number.
        const auto runs = static_cast<std::int64_t>(std::max(0.0, a.device_settings().get(kRunsKey, 0))) + 1;
        if (!a.device_settings().set(kRunsKey, static_cast<double>(runs))) a.log(a.device_settings().last_error());
        a.ads().run_ended(runs, manager->score >= 1);
    }
    if (manager->score >= 1) InterstitialShow();
}

void AdMob::GameStart() { InterstitialRequest(); }

void AdMob::set_handle(InterstitialService::Handle h) {
    handle_ = h;
    interstitial = static_cast<std::int32_t>(h);
}

}  // namespace ragbrawl
