/*
 * Turns the argument list into one Options value and builds the help text from the same table of
 * options. The parser looks up each word in that table, takes the following word when the row
 * names a value, and lets the row's own function convert and store it. The value parsers throw
 * UsageError for text they cannot accept, and nothing here catches it, so a caller gets a complete
 * Options or none. Rules between options are checked after the last word is read, so they hold in
 * whatever order the options were given.
 */
#include "main/cli.hpp"

#include <charconv>
#include <cmath>

#include "platform/core/float_chars.hpp"
#include "run/saved_keys.hpp"

namespace ragbrawl {

namespace {

// Accepts `v` only when the whole text is one finite number from `lo` to `hi`, both ends included.
// The comparison of `p` with `end` refuses trailing text: "10s" stops at the "s". The finite test
// has to come before the range test, because a NaN compares false with both bounds and would pass
// it.
double parse_number(const std::string& opt, const std::string& v, double lo, double hi) {
    double d = 0;
    const char* end = v.data() + v.size();
    auto [p, ec] = from_chars_double(v.data(), end, d);
    if (v.empty() || ec != std::errc() || p != end || !std::isfinite(d))
        throw UsageError(opt + " needs a number, got \"" + v + "\"");
    if (d < lo || d > hi)
        throw UsageError(opt + " must be between " + std::to_string(lo) + " and " + std::to_string(hi) + ", got " + v);
    return d;
}

// Parses into 64 bits so that a value just past the 32-bit range is still read and then refused by
// the comparison: 4294967296 parses, but is greater than UINT32_MAX. A number too long even for 64
// bits sets `ec` instead. std::from_chars takes no sign for an unsigned type, so "-1" is refused
// rather than wrapped to a large number.
std::uint32_t parse_uint(const std::string& opt, const std::string& v) {
    std::uint64_t n = 0;
    const char* end = v.data() + v.size();
    auto [p, ec] = std::from_chars(v.data(), end, n);
    if (v.empty() || ec != std::errc() || p != end || n > UINT32_MAX)
        throw UsageError(opt + " needs a whole number from 0 to 4294967295, got \"" + v + "\"");
    return static_cast<std::uint32_t>(n);
}

// An empty folder name must not fall back to the real save folder.
const std::string& data_dir_value(const std::string& v) {
    // The result is the argument itself, not a copy, so the caller has to store it while the
    // argument still exists; both callers assign it to a string at once.
    if (v.empty()) throw UsageError("--data-dir needs a folder, got an empty value");
    return v;
}

// A whole number from 0 to `hi`.
std::uint32_t parse_count(const std::string& opt, const std::string& v, std::uint32_t hi) {
    std::uint64_t n = 0;
    const char* end = v.data() + v.size();
    auto [p, ec] = std::from_chars(v.data(), end, n);
    // The limit is compared before the cast below, on the 64-bit value, so the cast cannot lose
    // digits. With a limit of 500, "500" passes and "501" throws.
    if (v.empty() || ec != std::errc() || p != end || n > hi)
        throw UsageError(opt + " needs a whole number from 0 to " + std::to_string(hi) + ", got \"" + v + "\"");
    return static_cast<std::uint32_t>(n);
}

// One option: its names, the name of its value (none for a flag), its help (a "\n" starts a
// continuation line), and what it sets. The parser and --help both read this table, so neither can miss an option.
struct OptionRow {
    // Matched against the argument exactly and printed as it stands in the help, so it includes
    // the leading dashes.
    const char* name;
    const char* alias;  // or nullptr
    // Also decides the parsing: a row with a value name consumes the next argument, and a row with
    // nullptr leaves it to be read as an option.
    const char* value;  // or nullptr for a flag
    const char* help;
    // A plain function pointer, so the lambdas in the table cannot capture anything. `option` is
    // the name as the user typed it, for use in error messages, and `value` is empty for a flag.
    void (*apply)(Options& o, const std::string& option, const std::string& value);
};

// The order of the rows is the order in which --help lists them. Each function assigns its field,
// so when an option is repeated the last one wins.
const OptionRow kOptions[] = {
    {"--help", "-h", nullptr, "print this text",
     [](Options& o, const std::string&, const std::string&) { o.help = true; }},
    {"--version", nullptr, nullptr, "print the version",
     [](Options& o, const std::string&, const std::string&) { o.version = true; }},
    {"--headless", nullptr, nullptr, "run without a window, at exactly 1/60 s per frame",
     [](Options& o, const std::string&, const std::string&) { o.headless = true; }},
    {"--scene", nullptr, "NAME", "scene name from the scene list (\"0\" fight, \"1\" shop, \"2\" duel) or a scene file",
     [](Options& o, const std::string&, const std::string& v) { o.scene = v; }},
    {"--seconds", nullptr, "S", "length of a headless run (default 10)",
     [](Options& o, const std::string& a, const std::string& v) { o.seconds = parse_number(a, v, 0, 1e7); }},
    {"--seed", nullptr, "N", "seed of the random generator (default 1)",
     [](Options& o, const std::string& a, const std::string& v) {
         o.seed = parse_uint(a, v);
         // Records that a seed was named, because `--seed 1` leaves the same number as the
         // default. It is set after the parse, which throws on bad text.
         o.seed_given = true;
     }},
    {"--input", nullptr, "FILE", "JSON input timeline for a headless run",
     [](Options& o, const std::string&, const std::string& v) { o.input_file = v; }},
    {"--autopilot", nullptr, nullptr, "steer player 0 toward the nearest bot, as a player would",
     [](Options& o, const std::string&, const std::string&) { o.autopilot = true; }},
    {"--record", nullptr, "FILE", "record the seed, the scene and every frame's input, for --replay",
     [](Options& o, const std::string&, const std::string& v) { o.record_file = v; }},
    {"--replay", nullptr, "FILE", "with --headless, play a recorded run back (its seed and scene)",
     [](Options& o, const std::string&, const std::string& v) { o.replay_file = v; }},
    {"--dump-state", nullptr, "FILE", "write the final object tree with every component's fields as JSON",
     [](Options& o, const std::string&, const std::string& v) { o.dump_state_file = v; }},
    {"--screenshot", nullptr, "FILE", "save a frame as PNG: the last one, or the one at --at",
     [](Options& o, const std::string&, const std::string& v) { o.screenshot_file = v; }},
    {"--at", nullptr, "SECONDS", "when to take the --screenshot",
     [](Options& o, const std::string& a, const std::string& v) { o.screenshot_at = parse_number(a, v, 0, 1e7); }},
    {"--data-dir", nullptr, "DIR",
     "where saved progress lives (default $XDG_DATA_HOME/ragbrawl); one running\ncopy of the game per folder",
     [](Options& o, const std::string&, const std::string& v) { o.data_dir = data_dir_value(v); }},
    {"--settings", nullptr, "FILE", "deployment settings (ad unit, store pages); default below",
     [](Options& o, const std::string&, const std::string& v) { o.settings_file = v; }},
    {"--assets", nullptr, "DIR", "data folder with scenes/ and prefabs/; default below",
     [](Options& o, const std::string&, const std::string& v) { o.asset_dir = v; }},
    {"--profile", nullptr, nullptr, "print time per phase of the frame at the end",
     [](Options& o, const std::string&, const std::string&) { o.profile = true; }},
    {"--trace-prefs", nullptr, nullptr, "print \"pref KEY VALUE\" after each saved preference write",
     [](Options& o, const std::string&, const std::string&) { o.trace_prefs = true; }},
    {"--stats-every", nullptr, "S",
     "print \"stats t=.. objects=.. components=.. rss_kb=..\" every S seconds of the run",
     [](Options& o, const std::string& a, const std::string& v) { o.stats_every = parse_number(a, v, 0.01, 1e7); }},
    {"--hash-every", nullptr, "N",
     "print \"frame F hash H\" every N frames: a digest of the bodies and the game\nstate, equal between runs and "
     "builds that simulate alike",
     [](Options& o, const std::string& a, const std::string& v) {
         o.hash_every = parse_count(a, v, UINT32_MAX);
         // parse_count lets 0 through, but in Options 0 means that no hashes are printed, so an
         // explicit 0 is refused here instead of silently switching the option off.
         if (o.hash_every == 0) throw UsageError(a + " needs a whole number of frames from 1, got \"" + v + "\"");
     }},
    {"--bots", nullptr, "N", "add N bots to the first scene, spread over the arena (crowds, measuring)",
     [](Options& o, const std::string& a, const std::string& v) { o.bots = static_cast<int>(parse_count(a, v, 500)); }},
    {"--frame-stats", nullptr, nullptr, "in a window: print the median and 95th percentile frame times at the end",
     [](Options& o, const std::string&, const std::string&) { o.frame_stats = true; }},
    {"--fullscreen", nullptr, nullptr, "play full-screen",
     [](Options& o, const std::string&, const std::string&) { o.fullscreen = true; }},
    {"--width", nullptr, "W", "window width in pixels, 160 to 7680 (default 1280)",
     [](Options& o, const std::string& a, const std::string& v) {
         // The range is checked on the double, so the cast always fits an int. It drops a
         // fraction: "800.9" gives 800.
         o.width = static_cast<int>(parse_number(a, v, 160, 7680));
     }},
    {"--height", nullptr, "H", "window height in pixels, 120 to 4320 (default 720)",
     [](Options& o, const std::string& a, const std::string& v) {
         // As with the width, a fraction is cut off after the range check.
         o.height = static_cast<int>(parse_number(a, v, 120, 4320));
     }},
};

// Compares whole words, so neither a shortened name nor a joined form such as "--seed=5" is found.
// The pointer refers to the static table and stays valid for the whole run; nullptr means there is
// no such option.
const OptionRow* find_option(const std::string& arg) {
    for (const OptionRow& row : kOptions)
        if (arg == row.name || (row.alias && arg == row.alias)) return &row;
    return nullptr;
}

}  // namespace

Options parse_options(const std::vector<std::string>& args) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Recognised only where an option could stand: in `--scene prefs` the word has already
        // been consumed as the scene's value. From here on every argument belongs to the
        // preferences command except --data-dir, which may stand anywhere among them. Options
        // given before the word keep their effect on `o`.
        if (a == "prefs") {
            o.prefs = true;
            for (std::size_t k = i + 1; k < args.size(); ++k) {
                if (args[k] == "--data-dir") {
                    if (k + 1 >= args.size()) throw UsageError("--data-dir needs a value");
                    o.data_dir = data_dir_value(args[++k]);
                } else {
                    // Kept unchecked and in order, even words that begin with dashes, so that a
                    // negative VALUE is not mistaken for an option.
                    o.prefs_args.push_back(args[k]);
                }
            }
            // Leaves before the checks on combinations below, which concern runs of the game.
            return o;
        }
        const OptionRow* row = find_option(a);
        if (!row) throw UsageError("unknown option \"" + a + "\" (see --help)");
        if (!row->value) {
            row->apply(o, a, {});
            continue;
        }
        if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
        // The increment consumes the value so that the loop does not read it as an option.
        // Whatever comes next is taken, even if it looks like an option: `--scene --headless` asks
        // for a scene called "--headless".
        row->apply(o, a, args[++i]);
    }
    if (!o.input_file.empty() && !o.replay_file.empty()) throw UsageError("--input and --replay cannot be combined");
    if (o.autopilot && !o.replay_file.empty()) throw UsageError("--autopilot and --replay cannot be combined");
    // Tests whether the optional holds a value, not what the value is, so `--at 0` also needs
    // --screenshot.
    if (o.screenshot_at && o.screenshot_file.empty()) throw UsageError("--at needs --screenshot");
    // The window loop has no use for these; ignoring them would look like a run that did its job.
    if (!o.headless) {
        if (!o.replay_file.empty()) throw UsageError("--replay needs --headless");
        if (!o.dump_state_file.empty()) throw UsageError("--dump-state needs --headless");
        if (o.trace_prefs) throw UsageError("--trace-prefs needs --headless");
        if (o.stats_every) throw UsageError("--stats-every needs --headless");
        if (o.hash_every) throw UsageError("--hash-every needs --headless");
    }
    return o;
}

std::string usage_text() {
    std::string text = R"(ragbrawl - a 2D ragdoll brawler

Play:
  ragbrawl [--fullscreen] [--width W --height H] [--data-dir DIR] [--record FILE]
           [--bots N] [--frame-stats]
Headless runs (tests, demos, measuring):
  ragbrawl --headless [--scene NAME|FILE.json] [--seconds S] [--seed N] [--input FILE]
           [--autopilot] [--record FILE | --replay FILE] [--dump-state FILE]
           [--screenshot FILE.png [--at SECONDS]] [--profile] [--data-dir DIR]
           [--trace-prefs] [--stats-every SECONDS] [--hash-every N] [--bots N]
Saved preferences:
  ragbrawl prefs list | get KEY | set KEY VALUE   [--data-dir DIR]
           get and set take the keys the game saves, set only a VALUE in the key's range:
)";
    // Lists the keys and ranges from the saved-key table itself, so a key added there appears in
    // the help without a change here.
    for (const PrefRange& key : kSavedKeys)
        text += "             " + std::string(key.key) + " " + std::to_string(key.min) + " to " +
                std::to_string(key.max) + "\n";
    text += R"(
Options:
)";
    // Help lines start at this column after two spaces; a longer option keeps two spaces before
    // its help, which is how the manual page generator tells the two apart.
    constexpr std::size_t kColumn = 18;
    // Two leading spaces plus the column width, so a continuation line starts 20 characters in,
    // under the first line of the help.
    const std::string indent(2 + kColumn, ' ');
    for (const OptionRow& row : kOptions) {
        std::string names = row.name;
        if (row.alias) names += std::string(", ") + row.alias;
        if (row.value) names += std::string(" ") + row.value;
        std::string help = row.help;
        // Each search resumes just after the line break it handled, at the start of the inserted
        // spaces. These contain no line break, so the loop ends once the original breaks are used
        // up.
        for (std::size_t at = help.find('\n'); at != std::string::npos; at = help.find('\n', at + 1))
            help.insert(at + 1, indent);
        // Pads short names to the column and gives longer ones two spaces. "--help, -h" has 10
        // characters and gets 8 spaces, while "--screenshot FILE" has 17, which leaves no room for
        // two, so its help starts one character further right.
        text += "  " + names + std::string(names.size() + 2 <= kColumn ? kColumn - names.size() : 2, ' ') + help + "\n";
    }
    // The manual page's FILES section.
    text += R"(
Files:
  BIN/../share/ragbrawl/
                    the data folder (scenes, prefabs, default settings) of an installed game,
                    found from the binary BIN; a binary in a build tree uses assets/ beside it
  $XDG_CONFIG_HOME/ragbrawl/settings.json
                    deployment settings used instead of the data folder's settings.json when
                    present ($XDG_CONFIG_HOME defaults to ~/.config)
  $XDG_DATA_HOME/ragbrawl/prefs.sqlite3
                    saved progress ($XDG_DATA_HOME defaults to ~/.local/share)
)";
    return text;
}

}  // namespace ragbrawl
