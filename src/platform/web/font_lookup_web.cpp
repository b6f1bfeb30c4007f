// Font lookup of the browser build: there is no fontconfig, so the DejaVu faces are packed into
// the game's data file (RAGBRAWL_FONT_DIR) and patterns map to them by family and weight.
#include <fstream>
#include <string_view>

#include "platform/sdl/font_lookup.hpp"

#ifndef RAGBRAWL_FONT_DIR
#define RAGBRAWL_FONT_DIR "/assets/fonts"
#endif

namespace ragbrawl {

namespace {

struct PackedFace {
    std::string_view pattern;
    std::string_view file;
};

constexpr PackedFace kFaces[] = {
    {"DejaVu Sans:bold", "DejaVuSans-Bold.ttf"}, {"sans-serif:bold", "DejaVuSans-Bold.ttf"},
    {"DejaVu Sans", "DejaVuSans.ttf"},           {"sans-serif", "DejaVuSans.ttf"},
    {"DejaVu Sans Mono", "DejaVuSansMono.ttf"},  {"monospace", "DejaVuSansMono.ttf"},
};

}  // namespace

std::optional<std::string> find_font_file(const std::vector<std::string>& patterns) {
    for (const std::string& pattern : patterns) {
        for (const PackedFace& face : kFaces) {
            if (face.pattern != pattern) continue;
            std::string path = std::string(RAGBRAWL_FONT_DIR) + "/" + std::string(face.file);
            if (std::ifstream(path, std::ios::binary).good()) return path;
        }
    }
    return std::nullopt;
}

}  // namespace ragbrawl
