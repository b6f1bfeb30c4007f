// Sound effects synthesised in code (no sound files): pure functions producing mono 16-bit
// PCM. Each clip is deterministic: the same name and rate give the same samples.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace ragbrawl {

namespace synth {

inline constexpr int kSampleRate = 44100;

// Every clip the game plays, by name.
std::span<const std::string_view> clip_names();

// Mono samples of clip `name` at `sample_rate` (8000..192000); empty for an unknown name or
// an unsupported rate.
std::vector<std::int16_t> make_clip(std::string_view name, int sample_rate = kSampleRate);

// A complete RIFF/WAVE file (PCM, mono, 16-bit little-endian) holding `samples`.
std::vector<std::uint8_t> to_wav(std::span<const std::int16_t> samples, int sample_rate);

}  // namespace synth

}  // namespace ragbrawl
