// The "--profile" report printed when a run ends: time per phase of the frame loop.
#pragma once

#include <iosfwd>

#include "platform/app/app.hpp"

namespace ragbrawl {

void print_profile(const FrameProfile& p, std::ostream& out);

}  // namespace ragbrawl
