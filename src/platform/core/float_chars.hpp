// Floating-point std::from_chars / std::to_chars where the standard library lacks them (the
// browser build's libc++ has only the integer forms).
#pragma once

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

namespace ragbrawl {

// std::from_chars for double: no leading blanks or '+', the longest decimal prefix is read,
// errc::invalid_argument when there is none.
inline std::from_chars_result from_chars_double(const char* first, const char* last, double& value) {
#if defined(__cpp_lib_to_chars)
    return std::from_chars(first, last, value);
#else
    // The browser's C library reads numbers the same way in every locale.
    if (first == last || *first == '+' || *first == ' ' || (*first >= '\t' && *first <= '\r'))
        return {first, std::errc::invalid_argument};
    const std::string text(first, last);
    char* end = nullptr;
    errno = 0;
    const double d = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return {first, std::errc::invalid_argument};
    const char* stop = first + (end - text.c_str());
    if (errno == ERANGE) return {stop, std::errc::result_out_of_range};
    value = d;
    return {stop, std::errc{}};
#endif
}

// The shortest decimal that reads back as `f` (finite), as a double: 0.1f gives 0.1.
inline double shortest_decimal(float f) {
#if defined(__cpp_lib_to_chars)
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, f);
    double d = f;
    std::from_chars(buf, r.ptr, d);
    return d;
#else
    char buf[64];
    for (int digits = 1; digits <= 9; ++digits) {  // 9 significant digits always round-trip
        std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(f));
        if (std::strtof(buf, nullptr) == f) break;
    }
    return std::strtod(buf, nullptr);
#endif
}

}  // namespace ragbrawl
