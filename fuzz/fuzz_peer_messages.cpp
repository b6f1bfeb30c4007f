// libFuzzer target: messages from a peer of an online duel.
#include "fuzz_entries.hpp"

using namespace ragbrawl;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_entry::peer_messages(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
