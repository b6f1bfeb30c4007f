// Vibration and full screen through the page, where the browser has them.
#pragma once

#include "platform/device/backend.hpp"

namespace ragbrawl {

class WebDeviceFeatures : public DeviceFeatures {
public:
    bool can_vibrate() const override;
    void vibrate(std::span<const std::int32_t> pattern_ms) override;
    bool fullscreen_offered() const override;
    void enter_fullscreen() override;
};

}  // namespace ragbrawl
