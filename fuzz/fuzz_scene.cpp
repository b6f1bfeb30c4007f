// libFuzzer target: scene data (scenes and the prefabs they name) through the loader, then a few frames.
#include "fuzz_entries.hpp"

using namespace ragbrawl;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    fuzz_entry::scene(bytes, RAGBRAWL_FUZZ_DIR "/prefabs");
    return 0;
}
