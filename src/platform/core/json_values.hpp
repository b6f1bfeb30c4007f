// JSON values with messages. Reading: scene-data values (numbers, vectors, colours, choices,
// reference paths) into C++ values, each failure a ValueError that says what is wrong with the
// value, to which the caller adds where it was. Parsing text with the library's message kept.
// Writing: the value forms of the debug dump.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.hpp"

namespace ragbrawl {

// Failure of one value, before the caller adds where it was.
struct ValueError {
    std::string what;
};

[[noreturn]] void bad_value(std::string what);

// -- messages

// At most `max_bytes` of `s`, cut at a character boundary, with "..." when cut.
std::string utf8_prefix(const std::string& s, std::size_t max_bytes);
// A short description of a value for messages. Never recurses: values can be nested arbitrarily.
std::string show_value(const nlohmann::json& v);
std::string in_quotes(std::string_view s);
// The library's message without its "[json.exception.parse_error.101] " tag; it keeps the line
// and column.
std::string json_error_text(const nlohmann::json::exception& e);
// Malformed text is a ValueError "malformed JSON: <the library's message> (byte N)".
nlohmann::json parse_json(const std::string& text);

// -- reading (scene-data form -> value)

double read_number(const nlohmann::json& v);  // finite
float read_float(const nlohmann::json& v);    // finite and within -1e6..1e6
std::int64_t read_integer(const nlohmann::json& v, std::int64_t lo, std::int64_t hi);
std::int32_t read_int32(const nlohmann::json& v);
bool read_bool(const nlohmann::json& v);
std::string read_string(const nlohmann::json& v);

// Element i of a fixed-size array read by `convert`, with the index in the message.
template <class F>
auto read_element(const nlohmann::json& arr, std::size_t i, F&& convert) {
    try {
        return convert(arr[i]);
    } catch (const ValueError& e) {
        bad_value("element " + std::to_string(i) + ": " + e.what);
    }
}

// An array of `min_n` to `max_n` elements; `form` names the expected shape in the message.
void expect_array(const nlohmann::json& v, std::size_t min_n, std::size_t max_n, const char* form);
// Any array; `what` names its elements in the message.
const nlohmann::json& expect_list(const nlohmann::json& v, const char* what);

Vec2 read_vec2(const nlohmann::json& v);                   // [x, y]
Vec3 read_vec3(const nlohmann::json& v, float default_z);  // [x, y] or [x, y, z]
Color read_color(const nlohmann::json& v);                 // [r, g, b, a], 0..1
Color32 read_color32(const nlohmann::json& v);             // [r, g, b, a], 0..255
// One of `names`, as its index.
int read_choice(const nlohmann::json& v, const std::vector<std::string_view>& names);
// A reference: a path string, or null/"" for none (read as "").
std::string read_ref_path(const nlohmann::json& v);

// -- writing (the dump's forms)

// The shortest decimal that reads back as the same float, so 0.1f dumps as 0.1; null when not
// finite.
nlohmann::ordered_json number_value(float f);
// Strings set by code need not be UTF-8 (scene-data strings are: the parser checks them); bad
// bytes become U+FFFD so that the dump serialises.
nlohmann::ordered_json text_value(const std::string& s);
nlohmann::ordered_json vector_value(std::initializer_list<float> values);

}  // namespace ragbrawl
