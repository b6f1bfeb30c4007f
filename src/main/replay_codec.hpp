// The compact replay file: a short header (magic number, version, seed, scene, the saved progress
// the run started from, frame count) and every frame's input as changes from the frame before,
// runs of unchanged frames as one count, all of it deflated. An hour of play stays a few hundred
// kilobytes at most; a minute of the duel is a few kilobytes. The layout is in docs/replay-format.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "main/replay.hpp"

namespace ragbrawl::replay_codec {

inline constexpr unsigned char kMagic[4] = {0x89, 'R', 'B', 'R'};
inline constexpr int kVersion = 1;
// Bounds a reader holds a file to, so a few damaged bytes cannot ask for gigabytes.
inline constexpr std::uint64_t kMaxFrames = 8ull * 60 * 60 * 60;  // eight hours at 60 frames a second
inline constexpr std::size_t kMaxSceneBytes = 4096;
inline constexpr std::size_t kMaxDeviceSettings = 64;
inline constexpr std::size_t kMaxKeyBytes = 64;  // a saved key's or a device setting's name
inline constexpr std::size_t kMaxTaps = 64;      // per frame
inline constexpr std::size_t kMaxTapBytes = 1024;
inline constexpr std::uint64_t kMaxInputBytes = 256ull << 20;

// Throws ReplayError when the replay does not fit the format's bounds (too many frames).
std::string encode(const Replay& replay);
// Throws ReplayError naming `source` and what is wrong: truncated, bad magic number, newer
// version, corrupt stream, a value out of range.
Replay decode(std::string_view bytes, const std::string& source);

}  // namespace ragbrawl::replay_codec
