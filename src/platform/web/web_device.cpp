/*
 * Forwards vibration and full screen requests to functions the page provides, converting their int
 * answers to bool.
 */
#include "platform/web/web_device.hpp"

#include <cstdint>

extern "C" {
int ragbrawl_page_can_vibrate();
void ragbrawl_page_vibrate(const std::int32_t* pattern, int count);
int ragbrawl_page_fullscreen_offered();
void ragbrawl_page_enter_fullscreen();
}

namespace ragbrawl {

bool WebDeviceFeatures::can_vibrate() const { return ragbrawl_page_can_vibrate() != 0; }

void WebDeviceFeatures::vibrate(std::span<const std::int32_t> pattern_ms) {
    // An empty pattern never reaches the page. The count is in elements, not bytes, and the
    // pointer refers to the caller's own memory.
    if (!pattern_ms.empty()) ragbrawl_page_vibrate(pattern_ms.data(), static_cast<int>(pattern_ms.size()));
}

bool WebDeviceFeatures::fullscreen_offered() const { return ragbrawl_page_fullscreen_offered() != 0; }

void WebDeviceFeatures::enter_fullscreen() { ragbrawl_page_enter_fullscreen(); }

}  // namespace ragbrawl
