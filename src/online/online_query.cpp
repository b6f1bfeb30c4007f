/*
 * Turns a page's query into a request for an online duel, derives the duel's seed from a room code
 * and puts session counters into JSON. Codes are checked but kept exactly as written, so equal
 * codes give room_seed equal bytes on both sides.
 */
#include "online/online_query.hpp"

#include "main/cli.hpp"
#include "main/state_hash.hpp"

namespace ragbrawl {

namespace {

// The value of `key` in a query, as written (room codes and roles need no decoding).
std::optional<std::string_view> param(std::string_view query, std::string_view key) {
    if (!query.empty() && query.front() == '?') query.remove_prefix(1);
    std::optional<std::string_view> found;
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        const std::size_t eq = pair.find('=');
        // The search goes on after a match, so the last of repeated keys wins: "room=a&room=b"
        // gives "b". A key without '=' gives an empty value, which callers can tell from a missing
        // one.
        if (pair.substr(0, eq) == key) found = eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1);
    }
    return found;
}

// The signalling server takes these codes only (8 to 40 lower-case letters and digits).
bool room_code(std::string_view s) {
    if (s.size() < 8 || s.size() > 40) return false;
    for (const char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

}  // namespace

std::optional<OnlineRequest> online_from_query(std::string_view query) {
    const auto role = param(query, "online");
    // Without online the page is no duel, so a room on its own is ignored rather than refused.
    if (!role) return std::nullopt;
    OnlineRequest r;
    if (*role == "create") {
        r.side = 0;
    } else if (*role == "join") {
        r.side = 1;
    } else {
        throw UsageError("page parameter online must be create or join, got \"" + std::string(*role) + "\"");
    }
    const auto room = param(query, "room");
    if (!room) throw UsageError("page parameter online needs a room=CODE beside it");
    if (!room_code(*room))
        throw UsageError("page parameter room must be 8 to 40 lower-case letters and digits, got \"" +
                         std::string(*room) + "\"");
    // room is a view into the caller's query; the assignment copies it, so the request can outlive
    // that text.
    r.room = *room;
    return r;
}

std::uint32_t room_seed(std::string_view room) {
    std::uint32_t h = 2166136261u;
    for (const char c : room) {
        // The cast stops bytes above 127 from being sign-extended where char is signed, which
        // would make the seed depend on the platform. The multiplication wraps modulo 2^32, and an
        // empty code returns the starting value.
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return h;
}

nlohmann::json online_answer(const OnlineCounters& c) {
    return {{"state", online_state_text(c.state)},
            {"connected", c.connected},
            {"round_trip_ms", c.round_trip_ms},
            {"input_delay", c.input_delay},
            {"frames", c.frames},
            {"rollbacks", c.rollbacks},
            {"frames_resimulated", c.frames_resimulated},
            {"waits", c.waits},
            {"hash_mismatches", c.hash_mismatches},
            {"hashes_compared", c.hashes_compared},
            {"messages_refused", c.messages_refused},
            {"bytes_sent", c.bytes_sent}};
}

nlohmann::json confirmed_answer(const OnlineCounters& c) {
    // A negative confirmed_hash_frame gives an empty hash string, while hash_frame still carries
    // the negative number.
    return {{"frame", c.confirmed_frame},
            {"hash_frame", c.confirmed_hash_frame},
            {"hash", c.confirmed_hash_frame < 0 ? std::string() : hash_text(c.confirmed_hash)}};
}

}  // namespace ragbrawl
