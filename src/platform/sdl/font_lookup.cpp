/*
 * Tries fontconfig patterns in the order given and yields the path of the first whose match is a
 * file that can be opened; a failure at any stage of one pattern moves the search on to the next.
 */
#include "platform/sdl/font_lookup.hpp"

#include <fontconfig/fontconfig.h>

#include <fstream>
#include <memory>

namespace ragbrawl {

namespace {

struct ConfigDeleter {
    void operator()(FcConfig* c) const { FcConfigDestroy(c); }
};
struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using ConfigPtr = std::unique_ptr<FcConfig, ConfigDeleter>;
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

bool readable(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return f.good();
}

std::optional<std::string> match(FcConfig* config, const std::string& name) {
    PatternPtr pattern(FcNameParse(reinterpret_cast<const FcChar8*>(name.c_str())));
    if (!pattern) return std::nullopt;
    // FcFontMatch expects a pattern that has been through both substitutions: the configuration's
    // rules first, then defaults for what is still unset.
    FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    // This picks the closest installed font, so the file may belong to another family than the one
    // named.
    PatternPtr found(FcFontMatch(config, pattern.get(), &result));
    if (!found || result != FcResultMatch) return std::nullopt;
    FcChar8* file = nullptr;
    if (FcPatternGetString(found.get(), FC_FILE, 0, &file) != FcResultMatch || !file) return std::nullopt;
    // The string belongs to `found`, so it is copied before that pattern is destroyed on return.
    std::string path(reinterpret_cast<const char*>(file));
    if (!readable(path)) return std::nullopt;
    return path;
}

}  // namespace

std::optional<std::string> find_font_file(const std::vector<std::string>& patterns) {
    // A private configuration keeps fontconfig's process-wide one untouched.
    ConfigPtr config(FcInitLoadConfigAndFonts());
    if (!config) return std::nullopt;
    for (const auto& name : patterns) {
        if (auto path = match(config.get(), name)) return path;
    }
    return std::nullopt;
}

}  // namespace ragbrawl
