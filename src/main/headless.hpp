// Headless runs: the same loop without a window, frames of exactly 1/60 s, input from a script.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>

#include "main/cli.hpp"
#include "main/game_session.hpp"
#include "platform/device/draw_list.hpp"

namespace ragbrawl {

struct HeadlessHooks {
    // Renders a draw list offscreen to a PNG; empty when no renderer is linked.
    std::function<bool(const DrawList&, int w, int h, const std::string& path, std::string& error)> save_png;
};

// Returns the process exit code. Saves go to the data folder of the options (data_dir_saves).
int run_headless(const Options& options, const HeadlessHooks& hooks, std::ostream& out, std::ostream& err);
// The same with saves opened by `open_saves` (a build without the desktop's data folder).
int run_headless(const Options& options, const HeadlessHooks& hooks, const std::function<SessionSaves()>& open_saves,
                 std::ostream& out, std::ostream& err);

}  // namespace ragbrawl
