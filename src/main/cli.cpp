#include "main/cli.hpp"

#include <charconv>
#include <cmath>

namespace {

double parse_number(const std::string& opt, const std::string& v, double lo, double hi) {
    double d = 0;
    const char* end = v.data() + v.size();
    auto [p, ec] = std::from_chars(v.data(), end, d);
    if (v.empty() || ec != std::errc() || p != end || !std::isfinite(d))
        throw UsageError(opt + " needs a number, got \"" + v + "\"");
    if (d < lo || d > hi)
        throw UsageError(opt + " must be between " + std::to_string(lo) + " and " + std::to_string(hi) + ", got " + v);
    return d;
}

std::uint32_t parse_uint(const std::string& opt, const std::string& v) {
    std::uint64_t n = 0;
    const char* end = v.data() + v.size();
    auto [p, ec] = std::from_chars(v.data(), end, n);
    if (v.empty() || ec != std::errc() || p != end || n > UINT32_MAX)
        throw UsageError(opt + " needs a whole number from 0 to 4294967295, got \"" + v + "\"");
    return static_cast<std::uint32_t>(n);
}

}  // namespace

Options parse_options(const std::vector<std::string>& args) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
            return args[++i];
        };
        if (a == "prefs") {
            o.prefs = true;
            for (std::size_t k = i + 1; k < args.size(); ++k) {
                if (args[k] == "--data-dir") {
                    if (k + 1 >= args.size()) throw UsageError("--data-dir needs a value");
                    o.data_dir = args[++k];
                } else {
                    o.prefs_args.push_back(args[k]);
                }
            }
            return o;
        }
        if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--headless") o.headless = true;
        else if (a == "--scene") o.scene = value();
        else if (a == "--seconds") o.seconds = parse_number(a, value(), 0, 1e7);
        else if (a == "--seed") { o.seed = parse_uint(a, value()); o.seed_given = true; }
        else if (a == "--input") o.input_file = value();
        else if (a == "--dump-state") o.dump_state_file = value();
        else if (a == "--data-dir") o.data_dir = value();
        else if (a == "--settings") o.settings_file = value();
        else if (a == "--assets") o.asset_dir = value();
        else if (a == "--screenshot") o.screenshot_file = value();
        else if (a == "--at") o.screenshot_at = parse_number(a, value(), 0, 1e7);
        else if (a == "--record") o.record_file = value();
        else if (a == "--replay") o.replay_file = value();
        else if (a == "--autopilot") o.autopilot = true;
        else if (a == "--profile") o.profile = true;
        else if (a == "--trace-prefs") o.trace_prefs = true;
        else if (a == "--stats-every") o.stats_every = parse_number(a, value(), 0.01, 1e7);
        else if (a == "--fullscreen") o.fullscreen = true;
        else if (a == "--width") o.width = static_cast<int>(parse_number(a, value(), 160, 7680));
        else if (a == "--height") o.height = static_cast<int>(parse_number(a, value(), 120, 4320));
        else throw UsageError("unknown option \"" + a + "\" (see --help)");
    }
    if (!o.input_file.empty() && !o.replay_file.empty()) throw UsageError("--input and --replay cannot be combined");
    if (o.autopilot && !o.replay_file.empty()) throw UsageError("--autopilot and --replay cannot be combined");
    if (o.screenshot_at && o.screenshot_file.empty()) throw UsageError("--at needs --screenshot");
    return o;
}

std::string usage_text() {
    return R"(ragbrawl - a 2D ragdoll brawler

Play:
  ragbrawl [--fullscreen] [--width W --height H] [--data-dir DIR] [--record FILE]
Headless runs (tests, demos, measuring):
  ragbrawl --headless [--scene NAME|FILE.json] [--seconds S] [--seed N] [--input FILE]
           [--autopilot] [--record FILE | --replay FILE] [--dump-state FILE]
           [--screenshot FILE.png [--at SECONDS]] [--profile] [--data-dir DIR]
           [--trace-prefs] [--stats-every SECONDS]
Saved preferences:
  ragbrawl prefs list | get KEY | set KEY VALUE   [--data-dir is taken from XDG_DATA_HOME]

Options:
  --scene NAME      scene name from the scene list ("0" fight, "1" shop, "2" duel) or a scene file
  --seconds S       length of a headless run (default 10)
  --seed N          seed of the random generator (default 1)
  --input FILE      JSON input timeline for a headless run
  --dump-state FILE write the final object tree with every component's fields as JSON
  --data-dir DIR    where saved progress lives (default $XDG_DATA_HOME/ragbrawl)
  --settings FILE   deployment settings (ad unit, store pages); default assets/settings.json
  --assets DIR      asset folder (default: the one the game was built with)
  --profile         print time per phase of the frame at the end
  --trace-prefs     print "pref KEY VALUE" after each saved preference write
  --stats-every S   print "stats t=.. objects=.. components=.. rss_kb=.." every S seconds of the run
)";
}
