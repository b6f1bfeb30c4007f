// Grab is pure scene data; caught items read its index.
#include "fighters/grab.hpp"

namespace ragbrawl {}  // namespace ragbrawl
