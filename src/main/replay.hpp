// Recorded runs: the seed, the scene, the saved progress the run started from and every frame's
// delta time and input, so a windowed or headless run can be played back to the identical end
// state. Written in the compact format (replay_codec); the older JSON replays still read. Files
// are versioned and checked.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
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

struct Replay;
// The device settings document (DeviceSettings' form) of a replay's `device` values.
std::string device_document(const Replay& replay);

struct Replay {
    static constexpr const char* kFormat = "ragbrawl-replay";
    static constexpr int kVersion = 1;

    std::uint32_t seed = 1;
    std::string scene;  // as given to --scene ("" = build index 0)
    // The saved keys and their values when the run started; empty in JSON replays, which play
    // from whatever progress the player has.
    std::vector<std::pair<std::string, std::int32_t>> progress;
    // The device's settings when the run started (the runs it had ended choose the arena);
    // empty in JSON replays.
    std::vector<std::pair<std::string, double>> device;
    std::vector<ReplayFrame> frames;

    void add(float dt, const InputState& input, bool focus_pause = false) {
        frames.push_back({dt, input, focus_pause});
    }
    std::string to_text() const;   // the JSON form (no saved progress)
    std::string to_bytes() const;  // the compact form; throws ReplayError
    // The compact form, or the JSON one for a name ending in ".json" (readable, several times
    // bigger, without the saved progress); throws ReplayError.
    void save(const std::filesystem::path& file) const;
    // Either form, told apart by the first bytes; throws ReplayError naming `source`.
    static Replay parse(std::string_view bytes, const std::string& source);
    static Replay load(const std::filesystem::path& file);
};

}  // namespace ragbrawl
