// libFuzzer target: headless input timelines.
#include "fuzz_entries.hpp"

using namespace ragbrawl;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A view, not a copy: the bytes carry no terminating zero, so the length must travel with
    // them.
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    fuzz_entry::input_script(bytes);
    return 0;
}
