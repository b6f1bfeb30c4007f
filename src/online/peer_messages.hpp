// The messages two peers of an online duel send each other, in a compact binary form (little
// endian, one message a packet). Everything a peer sends is outside input: `decode` checks size,
// kind, frame range and every input value, and a message that fails any check is refused whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

namespace ragbrawl {

inline constexpr std::uint8_t kPeerProtocol = 2;
// Inputs one message carries at most: the frames a peer may be ahead, twice, with room to spare.
inline constexpr std::size_t kMaxInputsPerMessage = 32;
// Frames run in under 2^31 (over a year at 60 a second): anything higher is not a real frame.
inline constexpr std::uint32_t kMaxPeerFrame = 0x7fffffffu;
// The largest well-formed message (a full inputs message).
inline constexpr std::size_t kMaxPeerMessageBytes = 1 + 4 + 4 + 1 + kMaxInputsPerMessage * 9;

// One player's controls in one frame: the stick (each axis -1..1) and "Fire1" held.
struct PeerInput {
    float x = 0, y = 0;
    bool fire1 = false;
    bool agree = false;  // this player's yes to what waits for both (a rematch)
    bool operator==(const PeerInput&) const = default;
};

// Sent until the peer answers: the protocol, which side the sender plays (0 hosts), and
// whether it has heard the peer's hello already.
struct HelloMsg {
    std::uint8_t protocol = kPeerProtocol;
    std::uint8_t side = 0;
    bool heard = false;
    bool operator==(const HelloMsg&) const = default;
};
// The sender has started the match with this many frames of input delay.
struct ReadyMsg {
    std::uint8_t delay = 0;
    bool operator==(const ReadyMsg&) const = default;
};
// The sender's inputs for frames first .. first + inputs.size() - 1, and `ack`: every input of
// the receiver up to that frame has arrived (kNoFrame: none yet).
struct InputsMsg {
    static constexpr std::uint32_t kNoFrame = 0xffffffffu;
    std::uint32_t first = 0;
    std::uint32_t ack = kNoFrame;
    std::vector<PeerInput> inputs;
    bool operator==(const InputsMsg&) const = default;
};
// The state hash after a frame both players' inputs are known for.
struct HashMsg {
    std::uint32_t frame = 0;
    std::uint64_t hash = 0;
    bool operator==(const HashMsg&) const = default;
};
// A round trip: the pong echoes the ping's stamp (the sender's clock, milliseconds).
struct PingMsg {
    std::uint32_t stamp = 0;
    bool operator==(const PingMsg&) const = default;
};
struct PongMsg {
    std::uint32_t stamp = 0;
    bool operator==(const PongMsg&) const = default;
};

using PeerMessage = std::variant<HelloMsg, ReadyMsg, InputsMsg, HashMsg, PingMsg, PongMsg>;

// Why a message was refused, for the log and the counters.
enum class PeerRefusal { None, Empty, UnknownKind, BadSize, BadField, BadFrames, BadInput };
std::string_view refusal_text(PeerRefusal why);

// Appends the message's bytes to `out` (cleared first). Throws std::invalid_argument for a
// message this side must never send (inputs out of range, too many or none).
void encode(const PeerMessage& msg, std::vector<std::uint8_t>& out);
// Reads one message; on refusal `out` is left unspecified and the reason returned.
PeerRefusal decode(std::span<const std::uint8_t> bytes, PeerMessage& out);

// Whether an input may travel: both axes finite and within -1..1.
bool valid_input(const PeerInput& in);

}  // namespace ragbrawl
