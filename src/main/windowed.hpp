// The game in a real window: SDL video, audio and input around the shared frame loop.
#pragma once

#include <filesystem>
#include <iosfwd>

#include "main/cli.hpp"
#include "main/headless.hpp"

namespace ragbrawl {

// The --profile report goes to `out` when the window closes; errors to `err`.
int run_windowed(const Options& options, std::ostream& out, std::ostream& err);
// Offscreen PNG rendering for headless screenshots, with the window's painter; relative image
// paths are looked up under `asset_dir`.
HeadlessHooks offscreen_hooks(const std::filesystem::path& asset_dir);

}  // namespace ragbrawl
