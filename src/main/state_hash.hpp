// A 64-bit digest of a running game: every body's pose and velocities, the scene's objects with
// every component's described fields (the dump's content), the generator, the time scale and
// the pause. Two runs, or two builds, that print the same digests ran the same simulation; a
// rollback that restores a frame must give that frame's digest again.
#pragma once

#include <cstdint>
#include <string>

namespace ragbrawl {

class App;

// Reads the app's state only (the generator is sampled from a copy).
std::uint64_t state_hash(App& app);

// The digest as printed: 16 lowercase hex digits.
std::string hash_text(std::uint64_t hash);

}  // namespace ragbrawl
