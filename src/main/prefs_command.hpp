// The `prefs` verb of the command line: read and write saved preferences (for players and
// testers).
#pragma once

#include <filesystem>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ragbrawl {

// `ragbrawl prefs list | get KEY | set KEY VALUE`. `set` accepts only `known_keys` and holds the
// data folder's lock while it writes; `list` and `get` read even while another copy runs.
// Returns the process exit code; writes results to `out` and errors to `err`.
int run_prefs_command(const std::vector<std::string>& args, const std::filesystem::path& data_dir,
                      std::span<const std::string_view> known_keys, std::ostream& out, std::ostream& err);

}  // namespace ragbrawl
