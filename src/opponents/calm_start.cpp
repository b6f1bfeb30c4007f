/*
 * Deactivates the referenced bot at creation if the stored run count is below calm_Runs.
 */
#include "opponents/calm_start.hpp"

#include "platform/app/app.hpp"
#include "run/admob.hpp"

namespace ragbrawl {

void Calm_Start::on_create() {
    if (!calm(app_of(*this).device_settings().get(AdMob::kRunsKey, 0))) return;
    if (GameObject* b = bot.get()) b->set_active(false);
}

}  // namespace ragbrawl
