// The `prefs` verb of the command line: read and write saved preferences (for players and
// testers).
#pragma once

#include <filesystem>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/prefs.hpp"

namespace ragbrawl {

// `ragbrawl prefs list | get KEY | set KEY VALUE`. `get` and `set` take only the keys of
// `known_keys`, `set` only a value inside the key's range, and `set` holds the data folder's lock
// while it writes; `list` and `get` read even while another copy runs or where nothing can be
// written. Returns the process exit code; writes results to `out` and errors to `err`.
int run_prefs_command(const std::vector<std::string>& args, const std::filesystem::path& data_dir,
                      std::span<const PrefRange> known_keys, std::ostream& out, std::ostream& err);

}  // namespace ragbrawl
