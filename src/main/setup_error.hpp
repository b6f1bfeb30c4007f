// The error of a run that cannot start: settings, scene list or data folder unusable. The
// message names the file or folder and what is wrong with it.
#pragma once

#include <stdexcept>

namespace ragbrawl {

class SetupError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace ragbrawl
