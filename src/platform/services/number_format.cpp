#include "platform/services/number_format.hpp"

#include <cmath>
#include <iomanip>
#include <sstream>
#include <stdexcept>

namespace ragbrawl {

namespace {

// English grouping for the fallback: three-digit groups separated by ",".
template <class Char>
class EnglishGrouping : public std::numpunct<Char> {
protected:
    Char do_thousands_sep() const override { return static_cast<Char>(','); }
    std::string do_grouping() const override { return "\3"; }
};

// The LC_NUMERIC part of a locale name: the whole name unless it is a composite
// "LC_CTYPE=...;LC_NUMERIC=...;..." name.
std::string_view numeric_part(std::string_view name) {
    constexpr std::string_view key = "LC_NUMERIC=";
    auto at = name.find(key);
    if (at == std::string_view::npos) return name;
    auto rest = name.substr(at + key.size());
    return rest.substr(0, rest.find(';'));
}

// The C/POSIX conventions print no group separators at all, which is not what a player reads
// as a number of their culture; such a setting counts as "no locale chosen".
bool is_c_like(std::string_view numeric) {
    return numeric == "C" || numeric == "POSIX" || numeric.starts_with("C.") || numeric.starts_with("C@");
}

void append_utf8(std::string& out, char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

std::locale fallback_number_locale() {
    std::locale base(std::locale::classic(), new EnglishGrouping<char>);
    return std::locale(base, new EnglishGrouping<wchar_t>);
}

std::locale number_locale(std::string_view name) {
    std::locale loc;
    try {
        loc = std::locale(std::string(name).c_str());
    } catch (const std::runtime_error&) {
        return fallback_number_locale();
    }
    if (is_c_like(numeric_part(loc.name()))) return fallback_number_locale();
    return loc;
}

std::string format_n0(double value, const std::locale& loc) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    // std::round rounds halves away from zero and yields an integral double, so the fixed
    // zero-decimal output below is exact and never rounds a second time. -0.4 rounds to -0,
    // which reads as plain 0.
    double whole = std::round(value);
    if (whole == 0) whole = 0;
    // Wide output: the culture's separator may be a character outside ASCII (a narrow no-break
    // space, for one), which the narrow facet cannot hold.
    std::wostringstream os;
    os.imbue(loc);
    os << std::fixed << std::setprecision(0) << whole;
    std::string out;
    for (wchar_t c : os.str()) append_utf8(out, static_cast<char32_t>(c));
    return out;
}

std::string format_n0(double value) {
    // The culture is the process's, chosen at start-up like any other user setting.
    static const std::locale user = number_locale("");
    return format_n0(value, user);
}

}  // namespace ragbrawl
