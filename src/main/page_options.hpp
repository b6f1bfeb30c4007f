// Options of a run in the browser, from the page address's query: ?scene=NAME&seed=N&
// autopilot=1&profile=1. Values go through the command-line parser, so they are checked and
// reported the same way; other parameters belong to the page and are left alone.
#pragma once

#include <string_view>

#include "main/cli.hpp"

namespace ragbrawl {

// Throws UsageError naming the bad parameter or value.
Options options_from_query(std::string_view query);

}  // namespace ragbrawl
