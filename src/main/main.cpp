// Entry point: play in a window, run headless, or read and write saved preferences.
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "main/cli.hpp"
#include "main/game_setup.hpp"
#include "main/headless.hpp"
#include "main/prefs_command.hpp"
#include "main/windowed.hpp"
#include "platform/services/prefs.hpp"
#include "run/saved_keys.hpp"

using namespace ragbrawl;

namespace {
// A variable that is set but empty counts as unset. No connection is tried, so a stale value still
// counts as a display.
bool have_display() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}
}  // namespace

int main(int argc, char** argv) {
    // A file-size limit is a full disk to the game: the save fails and is reported, the process
    // is not killed.
    std::signal(SIGXFSZ, SIG_IGN);
    std::vector<std::string> args(argv + 1, argv + argc);
    Options options;
    try {
        options = parse_options(args);
    } catch (const UsageError& e) {
        std::cerr << "ragbrawl: " << e.what() << "\n";
        return 2;
    }
    if (options.help) {
        std::cout << usage_text();
        return 0;
    }
    if (options.version) {
        std::cout << "ragbrawl " << RAGBRAWL_VERSION << "\n";
        return 0;
    }
    // Handled ahead of the display check and the asset lookup, so preferences can be listed or set
    // on a machine that has neither.
    if (options.prefs) {
        const auto dir = options.data_dir.empty() ? default_data_dir() : std::filesystem::path(options.data_dir);
        return run_prefs_command(options.prefs_args, dir, kSavedKeys, std::cout, std::cerr);
    }
    // Without a window nobody can steer or close the game, so this fallback has to play itself and
    // end by itself. A length given in the options is kept; otherwise 10 s at 1/60 s a frame makes
    // 600 frames.
    if (!options.headless && !have_display()) {
        std::cerr << "ragbrawl: no display found; running headless (use --headless to say so, "
                     "or start it under a desktop session to play)\n";
        options.headless = true;
        if (!options.seconds) options.seconds = 10.0;
        options.autopilot = true;
    }
    try {
        // The resolved folder is written back before either mode starts, so the windowed run, the
        // headless run and the offscreen renderer all get the same one.
        options.asset_dir = resolve_asset_dir(options.asset_dir).string();
    } catch (const SetupError& e) {
        std::cerr << "ragbrawl: " << e.what() << "\n";
        return 1;
    }
    if (options.headless) return run_headless(options, offscreen_hooks(options.asset_dir), std::cout, std::cerr);
    return run_windowed(options, std::cout, std::cerr);
}
