// libFuzzer target: recorded runs.
#include "fuzz_entries.hpp"

using namespace ragbrawl;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    fuzz_entry::replay(bytes);
    // libFuzzer may keep the input in its corpus on 0; -1 would bar it.
    return 0;
}
