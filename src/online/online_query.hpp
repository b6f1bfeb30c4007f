// The page address of an online duel: ?online=create&room=CODE or ?online=join&room=CODE (the
// page's own `signal` parameter is the signalling server's address). Both sides play the duel
// with a seed both derive from the room code, so the two simulations start alike.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "online/rollback_session.hpp"

namespace ragbrawl {

struct OnlineRequest {
    int side = 0;  // 0 created the room and hosts, 1 joined it
    std::string room;
};

// None without an `online` parameter; throws UsageError naming a bad `online` or `room`.
std::optional<OnlineRequest> online_from_query(std::string_view query);

// The duel's seed for a room (FNV-1a of the code): equal on both sides, different per room.
std::uint32_t room_seed(std::string_view room);

// The session's figures as the page's state query reports them: `online` and `confirmed`.
nlohmann::json online_answer(const OnlineCounters& c);
nlohmann::json confirmed_answer(const OnlineCounters& c);

}  // namespace ragbrawl
