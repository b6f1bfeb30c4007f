/*
 * Translates a browser query into command-line arguments and hands them to parse_options. The
 * query is cut at '&' and then at the first '=' before either side is decoded, so an encoded
 * separator such as %26 stays part of its value. The on/off parameters are checked here, because
 * they become bare flags with no value left for the parser to judge.
 */
#include "main/page_options.hpp"

#include <string>
#include <vector>

namespace ragbrawl {

namespace {

// The -1 lets url_decode test both digits before it consumes an escape.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Percent-decoding of one query component ('+' is a space); bad escapes stay as written.
std::string url_decode(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size() && hex_digit(s[i + 1]) >= 0 && hex_digit(s[i + 2]) >= 0) {
            // "%2F" gives 2 * 16 + 15 = 47, which is '/'. The two digits are then skipped, and the
            // loop's own step passes the '%'.
            out += static_cast<char>(hex_digit(s[i + 1]) * 16 + hex_digit(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

}  // namespace

Options options_from_query(std::string_view query) {
    std::vector<std::string> args;
    std::string_view rest = query;
    if (!rest.empty() && rest.front() == '?') rest.remove_prefix(1);
    while (!rest.empty()) {
        const std::size_t amp = rest.find('&');
        const std::string_view pair = rest.substr(0, amp);
        // After the last pair the rest becomes empty, which ends the loop. An empty pair, as in
        // "a&&b", gives an empty key that matches no branch.
        rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
        const std::size_t eq = pair.find('=');
        const std::string key = url_decode(pair.substr(0, eq));
        const std::string value = eq == std::string_view::npos ? std::string() : url_decode(pair.substr(eq + 1));
        // A bare "autopilot" and "autopilot=" both count as on.
        const bool on = value.empty() || value == "1" || value == "true";
        if (key == "scene") {
            args.insert(args.end(), {"--scene", value});
        } else if (key == "seed") {
            args.insert(args.end(), {"--seed", value});
        } else if (key == "bots") {
            args.insert(args.end(), {"--bots", value});
        } else if (key == "autopilot" || key == "profile") {
            if (!on && value != "0" && value != "false")
                throw UsageError("page parameter " + key + " must be 1 or 0, got \"" + value + "\"");
            // Off adds no argument, so it does not cancel an earlier "on" for the same key.
            if (on) args.push_back("--" + key);
        }
    }
    return parse_options(args);
}

}  // namespace ragbrawl
