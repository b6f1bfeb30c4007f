// Finds installed font files through fontconfig.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ragbrawl {

// Returns the file of the best installed match for the first pattern that matches a readable
// font file (fontconfig pattern syntax, e.g. "DejaVu Sans:bold"), or nothing.
std::optional<std::string> find_font_file(const std::vector<std::string>& patterns);

}  // namespace ragbrawl
