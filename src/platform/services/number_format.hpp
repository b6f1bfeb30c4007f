// Whole-number display format of the user's culture ("N0"): rounded half away from zero, no
// decimals, grouped with the culture's separator and grouping, negatives with a leading minus.
#pragma once

#include <locale>
#include <string>
#include <string_view>

namespace ragbrawl {

// Formats `value` for the user's culture, resolved once from the environment
// (LC_ALL / LC_NUMERIC / LANG) by number_locale("").
std::string format_n0(double value);
// Formats `value` with the numeric conventions of `loc` exactly as given (its wide numpunct
// facet, so that separators outside ASCII come out as proper UTF-8).
std::string format_n0(double value, const std::locale& loc);
// The same, appended to `out`: no allocation once `out` has room, for text rebuilt every frame
// (values of 2^64 and more still go through a stream).
void append_n0(std::string& out, double value);
void append_n0(std::string& out, double value, const std::locale& loc);

// The numeric conventions to use for a locale name ("" = the environment's). A name that
// cannot be loaded, or the plain C/POSIX conventions (which have no grouping), give
// fallback_number_locale().
std::locale number_locale(std::string_view name);
// English conventions: "," between groups of three digits.
std::locale fallback_number_locale();

}  // namespace ragbrawl
