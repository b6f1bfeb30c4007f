// libFuzzer target: the deployment settings file and the scene list.
#include "fuzz_entries.hpp"

using namespace ragbrawl;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    static const auto dir = fuzz_entry::scratch_dir("settings");
    fuzz_entry::settings(bytes, dir);
    return 0;
}
