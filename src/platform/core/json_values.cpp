/*
 * Turns parsed JSON into checked C++ values, and C++ values back into JSON. Each reader tests the
 * stored type first and reports a mismatch through bad_value, which throws ValueError. Vectors and
 * colours check the array's shape with expect_array, then read each slot through read_element,
 * which puts the index in front of the message. parse_json turns the library's exceptions into the
 * same ValueError, so callers handle one failure type. The writers substitute instead of
 * rejecting: null for a non-finite number, U+FFFD for bad bytes.
 */
#include "platform/core/json_values.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/float_chars.hpp"

namespace ragbrawl {

using json = nlohmann::json;
using ojson = nlohmann::ordered_json;

namespace {

// read_float has already refused NaN, which would pass both comparisons. The range is tested after
// rounding to float, so 1.00000001 becomes 1 and is accepted.
float unit_float(const json& v) {
    const float f = read_float(v);
    if (f < 0 || f > 1) bad_value("colour component out of range 0..1: " + show_value(v));
    return f;
}

std::uint8_t byte_value(const json& v) { return static_cast<std::uint8_t>(read_integer(v, 0, 255)); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Messages

std::string utf8_prefix(const std::string& s, std::size_t max_bytes) {
    if (s.size() <= max_bytes) return s;
    // s[cut] is the first byte dropped. While it is a continuation byte (10xxxxxx) the cut would
    // split a character, so it moves back: "aé" (61 C3 A9) with a limit of 2 steps from A9 to C3
    // and gives "a...". The dots come on top of max_bytes.
    std::size_t cut = max_bytes;
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
    return s.substr(0, cut) + "...";
}

std::string show_value(const json& v) {
    switch (v.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::boolean:
            return v.get<bool>() ? "true" : "false";
        case json::value_t::string:
            // The cut comes after quoting and escaping, so a long string shows without its closing
            // quote.
            return utf8_prefix(v.dump(), 60);
        case json::value_t::array: {
            if (v.empty()) return "an empty array";
            return "an array of " + std::to_string(v.size()) + (v.size() == 1 ? " element" : " elements");
        }
        case json::value_t::object:
            return "an object";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
        case json::value_t::number_float:
            return v.dump();
        default:
            return "an unsupported value";
    }
}

std::string in_quotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

void bad_value(std::string what) { throw ValueError{std::move(what)}; }

std::string json_error_text(const json::exception& e) {
    std::string what = e.what();
    if (what.rfind("[json.exception.", 0) == 0)
        if (std::size_t end = what.find("] "); end != std::string::npos) what.erase(0, end + 2);
    return what;
}

// ---------------------------------------------------------------------------------------------
// Reading

double read_number(const json& v) {
    if (!v.is_number()) bad_value("expected a number, got " + show_value(v));
    const double d = v.get<double>();
    if (!std::isfinite(d)) bad_value("expected a finite number, got " + show_value(v));
    return d;
}

// No designer value of this game comes near a million (positions, speeds, forces, masses,
// angles); beyond it a number is a typo or an attack, and it would overflow the physics within
// a few steps (a speed of 3e38 on a hinged body turns its neighbour's position into NaN).
constexpr double kMaxMagnitude = 1e6;

float read_float(const json& v) {
    const double d = read_number(v);
    // Compared as a double, before narrowing: converting a double beyond float's range is
    // undefined. The limit itself passes.
    if (std::fabs(d) > kMaxMagnitude)
        bad_value("number out of range: " + show_value(v) + " (scene values stay within -1000000..1000000)");
    return static_cast<float>(d);
}

std::int64_t read_integer(const json& v, std::int64_t lo, std::int64_t hi) {
    std::int64_t out = 0;
    // The parser stores 3 as unsigned, -3 as signed and 3.0 as float, and all three are accepted
    // here. Unsigned has to be tested first because is_number_integer is true for it too.
    if (v.is_number_unsigned()) {
        const std::uint64_t u = v.get<std::uint64_t>();
        // Compared as unsigned, since 2^63 and up would turn negative in the cast below and could
        // pass as small numbers. This relies on hi not being negative.
        if (u > static_cast<std::uint64_t>(hi))
            bad_value("integer out of range " + std::to_string(lo) + ".." + std::to_string(hi) + ": " + show_value(v));
        out = static_cast<std::int64_t>(u);
    } else if (v.is_number_integer()) {
        out = v.get<std::int64_t>();
    } else if (v.is_number_float()) {
        const double d = v.get<double>();
        if (!std::isfinite(d) || d != std::trunc(d)) bad_value("expected an integer, got " + show_value(v));
        // The range is checked before the cast because converting a double that int64 can't hold
        // is undefined.
        if (d < static_cast<double>(lo) || d > static_cast<double>(hi))
            bad_value("integer out of range " + std::to_string(lo) + ".." + std::to_string(hi) + ": " + show_value(v));
        out = static_cast<std::int64_t>(d);
    } else {
        bad_value("expected an integer, got " + show_value(v));
    }
    // Gives signed values their only range check, and unsigned ones their check against lo.
    if (out < lo || out > hi)
        bad_value("integer out of range " + std::to_string(lo) + ".." + std::to_string(hi) + ": " + show_value(v));
    return out;
}

std::int32_t read_int32(const json& v) {
    return static_cast<std::int32_t>(
        read_integer(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

bool read_bool(const json& v) {
    if (!v.is_boolean()) bad_value("expected true or false, got " + show_value(v));
    return v.get<bool>();
}

std::string read_string(const json& v) {
    if (!v.is_string()) bad_value("expected a string, got " + show_value(v));
    return v.get<std::string>();
}

// Both bounds are inclusive. Call it before read_element, whose arr[i] on a const array isn't
// bounds-checked.
void expect_array(const json& v, std::size_t min_n, std::size_t max_n, const char* form) {
    if (!v.is_array() || v.size() < min_n || v.size() > max_n)
        bad_value(std::string("expected ") + form + ", got " + show_value(v));
}

Vec2 read_vec2(const json& v) {
    expect_array(v, 2, 2, "[x, y]");
    // Braced initialisers run left to right, so the lowest bad index is the one reported: [1,
    // true] gives "element 1: expected a number, got true".
    return {read_element(v, 0, read_float), read_element(v, 1, read_float)};
}

Vec3 read_vec3(const json& v, float default_z) {
    expect_array(v, 2, 3, "[x, y] or [x, y, z]");
    return {read_element(v, 0, read_float), read_element(v, 1, read_float),
            v.size() == 3 ? read_element(v, 2, read_float) : default_z};
}

Color read_color(const json& v) {
    expect_array(v, 4, 4, "[r, g, b, a] (0..1)");
    return {read_element(v, 0, unit_float), read_element(v, 1, unit_float), read_element(v, 2, unit_float),
            read_element(v, 3, unit_float)};
}

Color32 read_color32(const json& v) {
    expect_array(v, 4, 4, "[r, g, b, a] (0..255)");
    return {read_element(v, 0, byte_value), read_element(v, 1, byte_value), read_element(v, 2, byte_value),
            read_element(v, 3, byte_value)};
}

int read_choice(const json& v, const std::vector<std::string_view>& names) {
    std::string allowed;
    for (std::string_view n : names) allowed += (allowed.empty() ? "" : ", ") + std::string(n);
    if (!v.is_string()) bad_value("expected one of " + allowed + ", got " + show_value(v));
    const std::string s = v.get<std::string>();
    // The match is exact, including case; with duplicate names the first index wins.
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == s) return static_cast<int>(i);
    bad_value("unknown value " + show_value(v) + " (expected one of " + allowed + ")");
}

std::string read_ref_path(const json& v) {
    if (v.is_null()) return "";
    if (!v.is_string()) bad_value("expected a reference (a path string or null), got " + show_value(v));
    return v.get<std::string>();
}

const json& expect_list(const json& v, const char* what) {
    if (!v.is_array()) bad_value(std::string("expected an array of ") + what + ", got " + show_value(v));
    return v;
}

json parse_json(const std::string& text) {
    try {
        // parse_error is caught ahead of its base class because it alone carries the byte
        // position.
        return json::parse(text);
    } catch (const json::parse_error& e) {
        bad_value("malformed JSON: " + json_error_text(e) + " (byte " + std::to_string(e.byte) + ")");
    } catch (const json::exception& e) {
        // e.g. a number literal too large for a double
        bad_value("malformed JSON: " + json_error_text(e));
    }
}

// ---------------------------------------------------------------------------------------------
// Writing

ojson number_value(float f) {
    if (!std::isfinite(f)) return nullptr;
    // Widening 0.1f directly would dump 0.10000000149011612.
    return shortest_decimal(f);
}

ojson text_value(const std::string& s) {
    // Pure ASCII is valid UTF-8, so it skips the trial dump below.
    if (std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) return s;
    ojson j = s;
    try {
        (void)j.dump();
        return j;
    } catch (const ojson::type_error&) {
        // A strict dump throws on invalid UTF-8. Dumping with replacement and parsing the result
        // gives a string value again, not quoted text.
        return ojson::parse(j.dump(-1, ' ', false, ojson::error_handler_t::replace));
    }
}

ojson vector_value(std::initializer_list<float> values) {
    // Starting from an explicit array makes an empty list [] instead of null.
    ojson a = ojson::array();
    for (float v : values) a.push_back(number_value(v));
    return a;
}

}  // namespace ragbrawl
