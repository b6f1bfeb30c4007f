// What a run shares with every scene it runs, kept by whoever runs them (the App is built on it):
// the component classes, the delta time of the current context, the seeded generator and the
// debug log.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/random.hpp"

namespace ragbrawl {

class ComponentRegistry;

class SceneHost {
public:
    SceneHost(ComponentRegistry& registry, std::uint32_t seed) : registry_(registry), rng_(seed) {}
    SceneHost(const SceneHost&) = delete;
    SceneHost& operator=(const SceneHost&) = delete;

    ComponentRegistry& registry() { return registry_; }
    const ComponentRegistry& registry() const { return registry_; }

    // Delta time of the current context: the fixed step inside fixed steps and contact
    // callbacks, the scaled frame delta otherwise. Set by the loop around fixed steps and frame
    // hooks.
    float delta_time() const { return context_dt_; }
    void set_context_dt(float dt) { context_dt_ = dt; }

    Rng& random() { return rng_; }

    // Writes `line` to the log. The first kLogBurst occurrences of a line in an interval are
    // written verbatim; later ones are only counted, and when the interval ends one summary
    // ("... 1,999,990 more: <line>") stands for them, so a flood of one message costs a few lines
    // per interval. A line still repeating in the next interval is only counted there. Past
    // kMaxLogKinds different lines in an interval, new ones are only counted too ("... 12 more
    // lines of other kinds").
    void log(std::string_view line);
    // Ends a log interval: writes the summaries of the lines repeated in it. The owner calls it
    // about once a second, and once at the end of a run.
    void end_log_interval();
    const std::deque<std::string>& log_lines() const { return log_lines_; }
    void set_log_sink(std::function<void(std::string_view)> sink) { log_sink_ = std::move(sink); }

protected:
    ~SceneHost() = default;

private:
public:
    static constexpr std::size_t kMaxLogKinds = 256;
    static constexpr std::uint32_t kLogBurst = 10;

private:
    struct RepeatedLine {
        std::string line;
        std::uint32_t written = 0;  // in this interval
        std::uint64_t more = 0;     // repeats not written since the last summary
    };
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    void write_log(std::string_view line);

    ComponentRegistry& registry_;
    Rng rng_;
    float context_dt_ = 0;
    std::deque<std::string> log_lines_;
    // Lines written in this interval or summarised when it began, oldest first, and where each is.
    std::vector<RepeatedLine> recent_lines_;
    std::unordered_map<std::string, std::size_t, Hash, std::equal_to<>> recent_index_;
    std::uint64_t unlisted_lines_ = 0;  // lines of kinds beyond kMaxLogKinds in this interval
    std::function<void(std::string_view)> log_sink_;
};

}  // namespace ragbrawl
