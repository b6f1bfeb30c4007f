// libFuzzer target: the real fight, shop and duel scenes played from fuzzed saved progress and
// input timelines, with the world checked after every frame.
#include "fuzz_entries.hpp"

using namespace ragbrawl;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    fuzz_entry::play(bytes, RAGBRAWL_ASSET_DIR);
    return 0;
}
