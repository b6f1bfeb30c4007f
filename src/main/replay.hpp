// Recorded runs: the seed, the scene and every frame's delta time and input, so a windowed or
// headless run can be played back to the identical end state. Files are versioned and checked.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/services/input.hpp"

namespace ragbrawl {

class ReplayError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ReplayFrame {
    float dt = 0;
    InputState input;
    bool focus_pause = false;  // the window went to the background: the app was asked to pause
};

struct Replay {
    static constexpr const char* kFormat = "ragbrawl-replay";
    static constexpr int kVersion = 1;

    std::uint32_t seed = 1;
    std::string scene;  // as given to --scene ("" = build index 0)
    std::vector<ReplayFrame> frames;

    void add(float dt, const InputState& input, bool focus_pause = false) {
        frames.push_back({dt, input, focus_pause});
    }
    std::string to_text() const;
    void save(const std::filesystem::path& file) const;  // throws ReplayError
    static Replay parse(const std::string& text, const std::string& source);
    static Replay load(const std::filesystem::path& file);
};

}  // namespace ragbrawl
