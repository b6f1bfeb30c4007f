// Conn_Obj is pure scene data; the severing of a part reads it.
#include "fighters/conn_obj.hpp"

namespace ragbrawl {}  // namespace ragbrawl
