// The game in a real window: SDL video, audio and input around the shared frame loop.
#pragma once

#include <iosfwd>

#include "main/cli.hpp"
#include "main/headless.hpp"

namespace ragbrawl {

int run_windowed(const Options& options, std::ostream& err);
// Offscreen PNG rendering for headless screenshots, with the window's painter.
HeadlessHooks offscreen_hooks();

}  // namespace ragbrawl
