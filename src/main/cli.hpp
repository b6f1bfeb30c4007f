// Command line of the game: play in a window, or run headless for tests, demos and measuring.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace ragbrawl {

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Options {
    bool headless = false;
    bool help = false;
    bool version = false;
    std::string scene;              // name ("0", "1", "2") or a .json file; empty = build index 0
    std::optional<double> seconds;  // headless length of the run
    std::uint32_t seed = 1;
    bool seed_given = false;
    std::string input_file;
    std::string dump_state_file;
    std::string data_dir;
    std::string settings_file;
    std::string asset_dir;
    std::string screenshot_file;
    std::optional<double> screenshot_at;
    std::string record_file;
    std::string replay_file;
    bool autopilot = false;
    bool profile = false;
    bool trace_prefs = false;           // print "pref KEY VALUE" after each committed write
    std::optional<double> stats_every;  // print a "stats ..." line every so many seconds of the run
    std::uint32_t hash_every = 0;       // print "frame F hash H" every so many frames; 0: never
    int bots = 0;                       // extra bots added to the first scene (crowd runs)
    bool frame_stats = false;           // window runs: print frame-time percentiles at the end
    bool fullscreen = false;
    int width = 1280, height = 720;
    std::vector<std::string> prefs_args;  // after "prefs"
    bool prefs = false;
};

// The frames of 1/60 s in `seconds` (>= 0, as the options are checked), rounded.
inline std::uint64_t frames_in(double seconds) {
    return static_cast<std::uint64_t>(seconds * 60.0 + 0.5);  // NOLINT(bugprone-incorrect-roundings): never negative
}

// Throws UsageError naming the bad option or value.
Options parse_options(const std::vector<std::string>& args);
std::string usage_text();

}  // namespace ragbrawl
