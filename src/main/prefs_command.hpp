// The `prefs` verb of the command line: read and write saved preferences (for players and
// testers).
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace ragbrawl {

// `ragbrawl prefs list | get KEY | set KEY VALUE`. Returns the process exit code; writes results
// to `out` and errors to `err`.
int run_prefs_command(const std::vector<std::string>& args, const std::filesystem::path& data_dir,
                      std::ostream& out, std::ostream& err);

}  // namespace ragbrawl
