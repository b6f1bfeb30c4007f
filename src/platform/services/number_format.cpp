#include "platform/services/number_format.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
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

namespace {

// The culture's separator and grouping, read once per formatting: grouping() returns a short
// string, so this stays off the heap.
struct Punct {
    wchar_t sep;
    std::string grouping;
    explicit Punct(const std::locale& loc)
        : sep(std::use_facet<std::numpunct<wchar_t>>(loc).thousands_sep()),
          grouping(std::use_facet<std::numpunct<wchar_t>>(loc).grouping()) {}
};

// Group sizes from the right as num_put reads them: the last one repeats, and a size of 0 or
// less or CHAR_MAX ends grouping.
int group_size(const std::string& grouping, std::size_t i) {
    if (grouping.empty()) return 0;
    const char g = grouping[std::min(i, grouping.size() - 1)];
    return g <= 0 || g == CHAR_MAX ? 0 : g;
}

// Appends the digits of a whole number below 2^64 with the culture's grouping, without the
// stream (and its allocations) that the general path needs.
void append_whole(std::string& out, std::uint64_t n, bool negative, const Punct& p) {
    char digits[20];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n);
    // Where separators go, counted from the right.
    bool sep_before[20] = {};
    std::size_t gi = 0;
    int group = group_size(p.grouping, gi);
    for (int at = group; group > 0 && at < count; at += group) {
        sep_before[at] = true;
        group = group_size(p.grouping, ++gi);
    }
    if (negative) out += '-';
    for (int i = count - 1; i >= 0; --i) {
        out += digits[i];
        if (i > 0 && sep_before[i]) append_utf8(out, static_cast<char32_t>(p.sep));
    }
}

void append_n0(std::string& out, double value, const Punct& p, const std::locale& loc) {
    if (std::isnan(value)) {
        out += "NaN";
        return;
    }
    if (std::isinf(value)) {
        out += value > 0 ? "Infinity" : "-Infinity";
        return;
    }
    // std::round rounds halves away from zero and yields an integral double, so the output
    // below is exact and never rounds a second time. -0.4 rounds to -0, which reads as plain 0.
    double whole = std::round(value);
    if (whole == 0) whole = 0;
    constexpr double kTwoTo64 = 18446744073709551616.0;
    if (std::fabs(whole) < kTwoTo64) {
        append_whole(out, static_cast<std::uint64_t>(std::fabs(whole)), whole < 0, p);
        return;
    }
    // Wide output: the culture's separator may be a character outside ASCII (a narrow no-break
    // space, for one), which the narrow facet cannot hold.
    std::wostringstream os;
    os.imbue(loc);
    os << std::fixed << std::setprecision(0) << whole;
    for (wchar_t c : os.str()) append_utf8(out, static_cast<char32_t>(c));
}

// The culture is the process's, chosen at start-up like any other user setting.
const std::locale& user_locale() {
    static const std::locale user = number_locale("");
    return user;
}

}  // namespace

void append_n0(std::string& out, double value, const std::locale& loc) { append_n0(out, value, Punct(loc), loc); }

void append_n0(std::string& out, double value) {
    static const Punct user(user_locale());
    append_n0(out, value, user, user_locale());
}

std::string format_n0(double value, const std::locale& loc) {
    std::string out;
    append_n0(out, value, loc);
    return out;
}

std::string format_n0(double value) {
    std::string out;
    append_n0(out, value);
    return out;
}

}  // namespace ragbrawl
