// What a run shares with every scene it runs, kept by whoever runs them (the App is built on it):
// the component classes, the delta time of the current context, the seeded generator and the
// debug log.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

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

    void log(std::string_view line);
    const std::deque<std::string>& log_lines() const { return log_lines_; }
    void set_log_sink(std::function<void(std::string_view)> sink) { log_sink_ = std::move(sink); }

protected:
    ~SceneHost() = default;

private:
    ComponentRegistry& registry_;
    Rng rng_;
    float context_dt_ = 0;
    std::deque<std::string> log_lines_;
    std::function<void(std::string_view)> log_sink_;
};

}  // namespace ragbrawl
