// Prints the README's benchmark table from one tools/bench.sh run: the Google Benchmark results
// (JSON), the callgrind counts and the window frame times that the script left in one folder.
//   bench_report RESULTS_DIR
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Rounds to `digits` decimals for a table cell, so 2.345 with one digit becomes "2.3". The buffer
// holds 63 characters and snprintf cuts off anything longer.
std::string fixed(double v, int digits) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", digits, v);
    return buf;
}

// "key value" lines; later lines with the same key add to a list.
std::map<std::string, std::vector<std::string>> read_pairs(const fs::path& file) {
    // A file that is absent or can't be opened makes the first getline fail and gives an empty
    // map, so a partial run still gets its report, with gaps.
    std::map<std::string, std::vector<std::string>> out;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        // Only the first space splits, so the value keeps its own spaces: "hits1 hits 46 steps
        // 2984" is stored under "hits1" as "hits 46 steps 2984", which field() later searches by
        // word. A line without a space is dropped.
        const auto space = line.find(' ');
        if (space == std::string::npos) continue;
        out[line.substr(0, space)].push_back(line.substr(space + 1));
    }
    return out;
}

// Holds one results folder in memory: the constructor reads everything, and the const lookups
// after it never touch the disk. A lookup that finds nothing returns an empty optional, an empty
// list, 0 or "?" instead of throwing, and main relies on that to print or leave out a row.
class Results {
public:
    // Takes the JSON files in whatever order the directory gives them. If two of them hold the
    // same benchmark, the order decides which one value() meets first, so keep one file per
    // benchmark in the folder.
    explicit Results(const fs::path& dir) : dir_(dir) {
        for (const auto& entry : fs::directory_iterator(dir)) {
            if (entry.path().extension() != ".json") continue;
            // The try sits inside the loop so that one cut-off or foreign file costs only its own
            // benchmarks. Parsing ends before the first push_back, so a file with bad syntax adds
            // nothing.
            try {
                // Google Benchmark writes NaN and inf (a spread of counters that never vary), which
                // JSON has no words for.
                std::ifstream in(entry.path());
                std::stringstream text;
                text << in.rdbuf();
                // The match needs a colon in front, which the replacement puts back: `"cv": -nan`
                // becomes `"cv": null`. The lookups test is_number(), so such a value counts as
                // not measured.
                const std::string cleaned =
                    std::regex_replace(text.str(), std::regex(R"((:\s*)-?(nan|NaN|inf|Infinity)\b)"), "$1null");
                const json doc = json::parse(cleaned);
                for (const json& b : doc.at("benchmarks")) benchmarks_.push_back(b);
            } catch (const std::exception& e) {
                std::cerr << "bench_report: skipping " << entry.path().string() << ": " << e.what() << "\n";
            }
        }
        machine_ = read_pairs(dir / "machine.txt");
        callgrind_ = read_pairs(dir / "callgrind.txt");
        window_ = read_pairs(dir / "window.txt");
        runs_ = read_pairs(dir / "runs.txt");
    }

    // A counter (or "real_time") of the benchmark whose name starts with `prefix`: the median of
    // its repetitions, or its single run.
    std::optional<double> value(const std::string& prefix, const std::string& key) const {
        // Fallback for a benchmark run without repetitions. It points into benchmarks_, which
        // doesn't change after construction.
        const json* single = nullptr;
        for (const json& b : benchmarks_) {
            const std::string name = b.value("name", "");
            // rfind with position 0 tests only the start of the name. The prefix has to end where
            // the name could go on: "BM_DrawFight/2" would also match "BM_DrawFight/20/...", while
            // "BM_DrawFight/2/" doesn't. Runs that ended in an error are passed over.
            if (name.rfind(prefix, 0) != 0 || b.contains("error_occurred")) continue;
            // A usable median returns at once, even if a single run was seen earlier. A median
            // whose counter is null falls through and the search goes on.
            if (b.value("aggregate_name", "") == "median" && b.contains(key) && b.at(key).is_number())
                return b.at(key).get<double>();
            if (b.value("run_type", "") == "iteration" && !single) single = &b;
        }
        // Returns the number in the unit the benchmark reported, without reading that unit. The
        // units written in main's labels therefore have to agree with each benchmark's Unit()
        // setting.
        if (single && single->contains(key) && single->at(key).is_number()) return single->at(key).get<double>();
        return std::nullopt;
    }
    std::optional<double> count(const std::string& key) const {
        const auto it = callgrind_.find(key);
        if (it == callgrind_.end() || it->second.empty()) return std::nullopt;
        try {
            // When a key occurs more than once the last line counts, whereas machine() takes the
            // first. stod reads a leading number and throws on text or an out-of-range value,
            // which becomes "no value" here.
            return std::stod(it->second.back());
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    std::string machine(const std::string& key) const {
        const auto it = machine_.find(key);
        return it == machine_.end() || it->second.empty() ? "?" : it->second.front();
    }
    // Median over the window runs of one renderer: {median frame, 95th percentile}.
    std::optional<std::pair<double, double>> window(const std::string& driver) const {
        const auto it = window_.find(driver);
        if (it == window_.end()) return std::nullopt;
        std::vector<double> medians, p95s;
        for (const std::string& line : it->second) {
            std::istringstream in(line);
            double m = 0, p = 0;
            // Each line is one run and starts with its median and 95th percentile. Both must parse
            // before either is stored, so the two lists keep the same length.
            if (in >> m >> p) {
                medians.push_back(m);
                p95s.push_back(p);
            }
        }
        if (medians.empty()) return std::nullopt;
        // Takes the vector by value because it sorts it. With an even count it picks the upper of
        // the two middle values: of four runs, index 2, the third smallest.
        auto middle = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            return v[v.size() / 2];
        };
        // The two medians are taken separately, so the pair can combine figures from different
        // runs.
        return std::make_pair(middle(medians), middle(p95s));
    }
    // Every value of a callgrind or whole-run key that reads as a number.
    std::vector<double> list(const std::string& key) const {
        std::vector<double> out;
        // Callgrind values come first, then those of the whole runs, each in file order. Text that
        // isn't a number is skipped, so the result can be shorter than the number of lines.
        for (const auto* m : {&callgrind_, &runs_}) {
            const auto it = m->find(key);
            if (it == m->end()) continue;
            for (const std::string& v : it->second) {
                try {
                    out.push_back(std::stod(v));
                } catch (const std::exception&) {
                }
            }
        }
        return out;
    }
    // The first number after `word` in each line of a whole-run key ("hits 46 steps 2984 ...").
    std::vector<double> field(const std::string& key, const std::string& word) const {
        std::vector<double> out;
        const auto it = runs_.find(key);
        if (it == runs_.end()) return out;
        for (const std::string& line : it->second) {
            std::istringstream in(line);
            std::string w;
            double v = 0;
            // Walks the line word by word. For "steps" in "hits 46 steps 2984" it passes "hits"
            // and "46", then reads 2984. If no number follows the word, the failed read also ends
            // the loop and the line adds nothing.
            while (in >> w)
                if (w == word && in >> v) {
                    out.push_back(v);
                    break;
                }
        }
        return out;
    }
    std::size_t window_runs(const std::string& driver) const {
        const auto it = window_.find(driver);
        return it == window_.end() ? 0 : it->second.size();
    }

private:
    fs::path dir_;
    std::vector<json> benchmarks_;
    std::map<std::string, std::vector<std::string>> machine_, callgrind_, window_, runs_;
};

double sum(const std::vector<double>& v) {
    double t = 0;
    for (double x : v) t += x;
    return t;
}

// The unit is added only to a real figure, so a gap reads "not measured" without a stray unit.
std::string or_missing(const std::optional<double>& v, int digits, const std::string& unit = "") {
    return v ? fixed(*v, digits) + unit : "not measured";
}

// Writes one Markdown row and escapes nothing, so a `|` in an argument would split its cell. The
// goal is plain text: no code compares the figure with it.
void row(const std::string& what, const std::string& figure, const std::string& goal) {
    std::cout << "| " << what << " | " << figure << " | " << goal << " |\n";
}

// "a / b / c" of one counter over several benchmarks.
std::string series(const Results& r, const std::string& family, const std::vector<int>& args, const std::string& key,
                   int digits, double scale = 1) {
    std::string out;
    for (int a : args) {
        if (!out.empty()) out += " / ";
        // The slash after the argument keeps 1 from matching 10 or 100. It also means that the
        // benchmark's name must go on after the argument, as it does with "/iterations:100".
        const auto v = r.value(family + "/" + std::to_string(a) + "/", key);
        // A missing value still takes its place as "-", so the figures stay in step with the
        // arguments listed in the row's label.
        out += v ? fixed(*v * scale, digits) : "-";
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || !fs::is_directory(argv[1])) {
        std::cerr << "usage: bench_report RESULTS_DIR (the folder tools/bench.sh writes)\n";
        return 2;
    }
    const Results r(argv[1]);
    std::cout << "Measured " << r.machine("date") << " on " << r.machine("cpu") << ", " << r.machine("cores")
              << " cores (load average " << r.machine("load")
              << " at the start; other work on the machine slows the wall-clock figures, not the instruction"
                 " counts). Timings are medians of the repetitions; one core per benchmark.\n\n";
    // Markdown needs the blank line printed just before this header to see a table. The rows that
    // follow must come without a gap.
    std::cout << "| What | Figure | Goal |\n|---|---|---|\n";

    // 1. The fight step under callgrind, against the plain pile.
    const auto f_total = r.count("fight10.total"), f_steps = r.count("fight10.frames"),
               f_bodies = r.count("fight10.bodies");
    const auto f_fnc = r.count("fight10.find_new_contacts"), f_toi = r.count("fight10.time_of_impact");
    const auto p_total = r.count("pile10.total"), p_steps = r.count("pile10.frames"),
               p_bodies = r.count("pile10.bodies");
    // Both divisors are checked before use, and the pile comparison is nested inside because it
    // needs this per-body figure. Without these counts the whole group of rows is left out.
    if (f_total && f_steps && f_bodies && *f_steps > 0 && *f_bodies > 0) {
        // For example, 400 M instructions over 200 steps are 2 M per step, and with 50 bodies 40 k
        // per body.
        const double per_step = *f_total / *f_steps;
        row("Fight scene, 10 bots: instructions per fixed step (callgrind), and per simulated body",
            fixed(per_step / 1e6, 2) + " M, " + fixed(per_step / *f_bodies / 1e3, 1) + " k over " +
                fixed(*f_bodies, 0) + " bodies",
            "");
        if (f_fnc)
            row("Its share in Box2D's `FindNewContacts` (broadphase pairs)", fixed(*f_fnc / *f_total * 100, 1) + " %",
                "");
        if (f_toi) row("Its share in Box2D's time-of-impact pass", fixed(*f_toi / *f_total * 100, 1) + " %", "");
        if (p_total && p_steps && p_bodies && *p_steps > 0 && *p_bodies > 0) {
            // Dividing by steps and by bodies makes the two scenes comparable although their sizes
            // differ: 40 k per body in the fight against 32 k here prints as 1.25 ×.
            const double pile = *p_total / *p_steps / *p_bodies;
            row("Plain pile of 10 ragdolls: instructions per body and step; the fight's per body ÷ the pile's",
                fixed(pile / 1e3, 1) + " k; " + fixed(per_step / *f_bodies / pile, 2) + " ×", "fight within 1.2 ×");
        }
    }
    if (const auto seeds = r.list("fight10_seeds.per_step"); !seeds.empty()) {
        // Dereferencing both iterators needs a non-empty list, which the condition above ensures.
        // The label takes its last seed from the number of values, so the list must hold one value
        // per seed, counted from 1.
        const auto [lo, hi] = std::minmax_element(seeds.begin(), seeds.end());
        const auto pass = r.list("fight10_seeds.pass_steps");
        // The divisor for the pass steps is at least 1, so an empty list prints 0 instead of
        // dividing by zero.
        row("Fight, 10 bots: mean instructions per fixed step over seeds 1–" + std::to_string(seeds.size()) +
                " (callgrind; range); steps of 200 that ran the time-of-impact pass",
            fixed(sum(seeds) / static_cast<double>(seeds.size()) / 1e6, 2) + " M (" + fixed(*lo / 1e6, 2) + "–" +
                fixed(*hi / 1e6, 2) + " M); " +
                fixed(sum(pass) / static_cast<double>(std::max<std::size_t>(pass.size(), 1)), 0) + " on average",
            "≤ 1.56 M (0.75 × 2.08 M)");
    }
    row("Fight, 10 bots, per step: proxies re-inserted in Box2D's tree / pairs it reports / pairs our filter is asked "
        "/ refused",
        series(r, "BM_FightStep", {10}, "proxies_moved", 0) + " / " +
            series(r, "BM_FightStep", {10}, "pairs_reported", 0) + " / " +
            series(r, "BM_FightStep", {10}, "pairs_filtered", 0) + " / " +
            series(r, "BM_FightStep", {10}, "pairs_refused", 0),
        "");

    // 2. Drawing.
    for (const auto& [driver, label, goal] :
         {std::tuple<std::string, std::string, double>{"opengl", "Mesa's software OpenGL", 1000.0 / 60},
          std::tuple<std::string, std::string, double>{"software", "SDL's software renderer", 1000.0 / 60}}) {
        // The goal is one frame at 60 per second, 1000 / 60 = 16.7 ms, so a median of 8.3 ms
        // prints as 0.50 of the budget.
        const auto w = r.window(driver);
        row("Window, 1280×720, 20 fighters, " + label + ": frame time median / 95th percentile (" +
                std::to_string(r.window_runs(driver)) + " runs of 10 s, median of each)",
            w ? fixed(w->first, 1) + " / " + fixed(w->second, 1) + " ms (" + fixed(w->first / goal, 2) + " / " +
                    fixed(w->second / goal, 2) + " of the budget)"
              : "not measured",
            "95th percentile ≤ " + fixed(goal, 1) + " ms (60 frames per second)");
    }
    row("Offscreen drawing (software renderer), 2 / 20 fighters: ms per frame",
        series(r, "BM_DrawFight", {2, 20}, "real_time", 2), "");
    const auto d_total = r.count("draw20.total"), d_frames = r.count("draw20.frames");
    if (d_total && d_frames && *d_frames > 0)
        row("Offscreen drawing, 20 fighters: instructions per frame (callgrind)",
            fixed(*d_total / *d_frames / 1e6, 1) + " M", "");

    // 3. Crowds.
    const std::vector<int> pile_args{10, 50, 100, 200, 400};
    row("Plain ragdolls in a pile (64 columns, rows stacking), 10 / 50 / 100 / 200 / 400: ms per step",
        series(r, "BM_RagdollsPile", pile_args, "ms_per_step", 2), "200 within 20 ms");
    // 20 ms is one step at 50 steps per second, so 12 ms prints as 0.60 ×. Unlike the series
    // above, this row disappears when there is no measurement.
    if (const auto v = r.value("BM_RagdollsPile/200/", "ms_per_step"))
        row("Pile of 200 against the 20 ms budget", fixed(*v / 20, 2) + " ×", "≤ 1");
    // The arguments must be among those registered for the benchmark, here 200 and 400; others
    // would print as "-".
    row("The same pile with the time-of-impact pass kept on, 200 / 400: ms per step",
        series(r, "BM_RagdollsPileWithTimeOfImpact", {200, 400}, "ms_per_step", 2), "(the option not taken)");
    row("Plain ragdolls standing in one row, 1 / 10 / 50 / 100 / 200 / 400: ms per step",
        series(r, "BM_RagdollsRow", {1, 10, 50, 100, 200, 400}, "ms_per_step", 3), "");
    if (const auto c = r.count("pile200.total"), s = r.count("pile200.frames"); c && s && *s > 0)
        row("Pile of 200: instructions per step (callgrind)", fixed(*c / *s / 1e6, 1) + " M", "");

    // 4. The runtime.
    const std::vector<int> bots{1, 5, 10, 20};
    row("Fight scene, 1 / 5 / 10 / 20 bots (the scene's own bot included): µs per fixed step",
        series(r, "BM_FightStep", bots, "runtime_us_per_step", 0), "");
    row("Box2D's own world step inside those same steps, µs", series(r, "BM_FightStep", bots, "box2d_us_per_step", 0),
        "");
    row("Runtime ÷ Box2D", series(r, "BM_FightStep", bots, "ratio", 2), "≤ 1.10 at 10 bots");
    row("Fight, 10 bots: fixed steps per wall-clock second", series(r, "BM_FightStep", {10}, "steps_per_wall_s", 0),
        "≥ 50");
    // The slash after "BM_AllocationsInAFight" keeps that prefix from also matching the "AtHugeHp"
    // benchmark, whose name begins the same way.
    row("Heap allocations (malloc, so Box2D's too): steady fight per fixed step / per whole frame; the same at 1e9 "
        "hit points; pile of 400 per step",
        or_missing(r.value("BM_AllocationsInAFight/", "steady_allocs_per_step"), 3) + " / " +
            or_missing(r.value("BM_AllocationsInAFight/", "quiet_frame_allocs_per_frame"), 3) + "; " +
            or_missing(r.value("BM_AllocationsInAFightAtHugeHp", "steady_allocs_per_step"), 3) + " / " +
            or_missing(r.value("BM_AllocationsInAFightAtHugeHp", "quiet_frame_allocs_per_frame"), 3) + "; " +
            or_missing(r.value("BM_AllocationsInAPile/400", "allocs_per_step"), 1),
        "0");
    {
        const auto kb10 = r.list("memory.fight10_kb"), kb2 = r.list("memory.fight2_kb"),
                   pile = r.list("memory.pile400_mb");
        // Turns KiB into MB of a million bytes, so 20000 becomes 20.5. The pile's figure is
        // printed without this step, as bench_runs already converts its peak to MB.
        auto mb = [](const std::vector<double>& kb) {
            return kb.empty() ? std::string("-") : fixed(kb[0] * 1024 / 1e6, 1);
        };
        row("Peak memory (resident): pile of 400 ragdolls / 60 s headless fight with 10 bots / with the scene's own "
            "bot, MB",
            (pile.empty() ? std::string("-") : fixed(pile[0], 1)) + " / " + mb(kb10) + " / " + mb(kb2),
            "< 50 / < 20 / ");
    }
    for (const auto& [key, label] : {std::pair<std::string, std::string>{"hits1", "the scene's own bot"},
                                     std::pair<std::string, std::string>{"hits10", "10 bots"}}) {
        // Each line holds what `bench_runs hits` printed for one fight. Lines with 46, 50 and 44
        // hits give a total of 140 and the label "seeds 1–3"; with no lines the row is left out.
        const auto hits = r.field(key, "hits");
        if (hits.empty()) continue;
        row("Hits taken in 60 s autopiloted fights with " + label + ", seeds 1–" + std::to_string(hits.size()) +
                ": total (a figure's hit points falling in a step)",
            fixed(sum(hits), 0), key == "hits1" ? "within a few % of 469 (before)" : "within a few % of 1311 (before)");
    }
    // One figure serves both words: bench_scene_load loads the scene once before timing, so each
    // timed load replaces a scene already there.
    row("Fight scene load / reload", or_missing(r.value("BM_SceneLoad/fight", "real_time"), 1, " ms"),
        "well under 16 ms");
    row("Shop scene load", or_missing(r.value("BM_SceneLoad/shop", "real_time"), 1, " ms"), "");
    // The slash matters here too, since "BM_PrefWrite" alone would also match
    // "BM_PrefWriteEachFrame".
    row("Preference writes back to back, committed (median of 5 runs)",
        or_missing(r.value("BM_PrefWrite/", "real_time"), 0, " µs"), "");
    row("A save each frame (60 per second): median / 99th percentile / slowest, longest log",
        or_missing(r.value("BM_PrefWriteEachFrame", "median_us"), 0, " µs") + " / " +
            or_missing(r.value("BM_PrefWriteEachFrame", "p99_ms"), 1, " ms") + " / " +
            or_missing(r.value("BM_PrefWriteEachFrame", "worst_ms"), 1, " ms") + ", " +
            or_missing(r.value("BM_PrefWriteEachFrame", "log_kib"), 0, " KiB"),
        "under 100 µs median");
    row("Headless fight with the autopilot, game seconds per wall-clock second",
        or_missing(r.value("BM_HeadlessFightSpeed", "game_s_per_wall_s"), 0), "");
    // Reports success even when figures are missing; the gaps show only in the table and in the
    // messages on stderr.
    return 0;
}
