/*
 * Converts peer messages to and from packets whose first byte is the kind. encode writes through
 * Writer and throws on inputs it must not send; decode checks the kind and size before Reader
 * touches the fields, then checks the values and reports a refusal instead of throwing. The two
 * must agree on field order and widths, so a change to one layout has to be made in both, along
 * with the size constants and fixed_size.
 */
#include "online/peer_messages.hpp"

#include <cmath>
#include <stdexcept>

#include "platform/core/float_bits.hpp"

namespace ragbrawl {

namespace {

// These numbers travel in the packet, and the range test in decode relies on them running without
// gaps from kHello to kPong.
enum Kind : std::uint8_t { kHello = 1, kReady = 2, kInputs = 3, kHash = 4, kPing = 5, kPong = 6 };
// kFire1 and kAgree share one flag byte in each input and need separate bits; kHeard can reuse 1
// because it sits in the hello's own flag byte.
constexpr std::uint8_t kFire1 = 1;
constexpr std::uint8_t kAgree = 2;
constexpr std::uint8_t kHeard = 1;
// An input is two 4-byte floats and a flag byte. The header below is the kind, two 4-byte frame
// numbers and a one-byte count, so a full message of 32 inputs takes 10 + 32 * 9 = 298 bytes.
constexpr std::size_t kInputBytes = 9;
constexpr std::size_t kInputsHeader = 10;

class Writer {
public:
    explicit Writer(std::vector<std::uint8_t>& out) : out_(out) { out_.clear(); }
    void u8(std::uint8_t v) { out_.push_back(v); }
    void u32(std::uint32_t v) {
        // Shifting makes the layout independent of the machine's byte order: 0x01020304 is written
        // as 04 03 02 01.
        for (int i = 0; i < 4; ++i) out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void u64(std::uint64_t v) {
        u32(static_cast<std::uint32_t>(v));
        u32(static_cast<std::uint32_t>(v >> 32));
    }
    void f32(float v) { u32(float_bits(v)); }

private:
    std::vector<std::uint8_t>& out_;
};

// Reads a message whose size was checked first, so no read runs past the end.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> b) : b_(b) {}
    std::uint8_t u8() { return b_[at_++]; }
    std::uint32_t u32() {
        std::uint32_t v = 0;
        // Widened before the shift, since a byte promoted to a signed int could overflow when
        // moved up by 24 bits.
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(b_[at_++]) << (8 * i);
        return v;
    }
    std::uint64_t u64() {
        // Read in a statement of its own because the operands of | have no fixed order of
        // evaluation; two calls in one expression could swap the halves.
        const std::uint64_t lo = u32();
        return lo | (static_cast<std::uint64_t>(u32()) << 32);
    }
    float f32() { return bits_float(u32()); }

private:
    std::span<const std::uint8_t> b_;
    std::size_t at_ = 1;  // past the kind
};

// Sizes include the kind byte, so a hash is 1 + 4 + 8 = 13. Inputs messages vary in length and
// decode handles them before asking here.
std::size_t fixed_size(std::uint8_t kind) {
    switch (kind) {
        case kHello:
            return 4;
        case kReady:
            return 2;
        case kHash:
            return 13;
        case kPing:
        case kPong:
            return 5;
        default:
            return 0;
    }
}

}  // namespace

// Used by both encode and decode, so an input that one side may send also passes this test on the
// other. The limits themselves, -1 and 1, are allowed.
bool valid_input(const PeerInput& in) {
    return std::isfinite(in.x) && std::isfinite(in.y) && std::fabs(in.x) <= 1 && std::fabs(in.y) <= 1;
}

std::string_view refusal_text(PeerRefusal why) {
    switch (why) {
        case PeerRefusal::None:
            return "accepted";
        case PeerRefusal::Empty:
            return "empty message";
        case PeerRefusal::UnknownKind:
            return "unknown message kind";
        case PeerRefusal::BadSize:
            return "wrong size for its kind";
        case PeerRefusal::BadField:
            return "a field out of its range";
        case PeerRefusal::BadFrames:
            return "a frame range out of bounds";
        case PeerRefusal::BadInput:
            return "an input not finite or outside -1..1";
    }
    return "refused";
}

void encode(const PeerMessage& msg, std::vector<std::uint8_t>& out) {
    Writer w(out);
    std::visit(
        [&](const auto& m) {
            using M = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<M, HelloMsg>) {
                w.u8(kHello);
                w.u8(m.protocol);
                w.u8(m.side);
                w.u8(m.heard ? kHeard : 0);
            } else if constexpr (std::is_same_v<M, ReadyMsg>) {
                w.u8(kReady);
                w.u8(m.delay);
            } else if constexpr (std::is_same_v<M, InputsMsg>) {
                // The size is tested first, so the subtraction cannot wrap, and first is never
                // added to anything that might overflow. With 32 inputs the highest first allowed
                // is 0x7fffffdf.
                if (m.inputs.empty() || m.inputs.size() > kMaxInputsPerMessage ||
                    m.first > kMaxPeerFrame - m.inputs.size())
                    throw std::invalid_argument("inputs message: no inputs, too many, or frames out of range");
                w.u8(kInputs);
                w.u32(m.first);
                w.u32(m.ack);
                w.u8(static_cast<std::uint8_t>(m.inputs.size()));
                for (const PeerInput& in : m.inputs) {
                    // A throw here leaves a partly written message in out, which must not be sent.
                    if (!valid_input(in)) throw std::invalid_argument("inputs message: a stick outside -1..1");
                    w.f32(in.x);
                    w.f32(in.y);
                    w.u8(static_cast<std::uint8_t>((in.fire1 ? kFire1 : 0) | (in.agree ? kAgree : 0)));
                }
            } else if constexpr (std::is_same_v<M, HashMsg>) {
                w.u8(kHash);
                w.u32(m.frame);
                w.u64(m.hash);
            } else if constexpr (std::is_same_v<M, PingMsg>) {
                w.u8(kPing);
                w.u32(m.stamp);
            } else {
                // Only the pong is left here; a type added to the variant needs its own branch
                // above or it would be written as a pong.
                w.u8(kPong);
                w.u32(m.stamp);
            }
        },
        msg);
}

PeerRefusal decode(std::span<const std::uint8_t> bytes, PeerMessage& out) {
    if (bytes.empty()) return PeerRefusal::Empty;
    const std::uint8_t kind = bytes[0];
    if (kind < kHello || kind > kPong) return PeerRefusal::UnknownKind;
    Reader r(bytes);
    if (kind == kInputs) {
        // The header must be complete before first, ack and the count can be read.
        if (bytes.size() < kInputsHeader) return PeerRefusal::BadSize;
        InputsMsg m;
        m.first = r.u32();
        m.ack = r.u32();
        const std::size_t count = r.u8();
        // The exact length is settled before any input is read: a count of 3 needs 10 + 3 * 9 = 37
        // bytes, and both a shorter and a longer packet are refused.
        if (bytes.size() != kInputsHeader + count * kInputBytes) return PeerRefusal::BadSize;
        if (count == 0 || count > kMaxInputsPerMessage) return PeerRefusal::BadField;
        if (m.first > kMaxPeerFrame - count) return PeerRefusal::BadFrames;
        // kNoFrame lies above kMaxPeerFrame, so it needs its own exception to pass as "none yet".
        if (m.ack != InputsMsg::kNoFrame && m.ack > kMaxPeerFrame) return PeerRefusal::BadFrames;
        m.inputs.resize(count);
        for (PeerInput& in : m.inputs) {
            in.x = r.f32();
            in.y = r.f32();
            const std::uint8_t flags = r.u8();
            // Unknown bits refuse the whole message, so a new flag has to be added to this mask
            // before a peer can use it.
            if ((flags & ~(kFire1 | kAgree)) != 0) return PeerRefusal::BadField;
            in.fire1 = (flags & kFire1) != 0;
            in.agree = (flags & kAgree) != 0;
            if (!valid_input(in)) return PeerRefusal::BadInput;
        }
        out = std::move(m);
        return PeerRefusal::None;
    }
    if (bytes.size() != fixed_size(kind)) return PeerRefusal::BadSize;
    switch (kind) {
        case kHello: {
            HelloMsg m;
            m.protocol = r.u8();
            m.side = r.u8();
            const std::uint8_t flags = r.u8();
            // A hello with another protocol number is refused as BadField, so peers of different
            // protocols never get past this message.
            if (m.protocol != kPeerProtocol || m.side > 1 || (flags & ~kHeard) != 0) return PeerRefusal::BadField;
            m.heard = (flags & kHeard) != 0;
            out = m;
            break;
        }
        case kReady: {
            ReadyMsg m;
            m.delay = r.u8();
            if (m.delay > 8) return PeerRefusal::BadField;
            out = m;
            break;
        }
        case kHash: {
            HashMsg m;
            m.frame = r.u32();
            m.hash = r.u64();
            if (m.frame > kMaxPeerFrame) return PeerRefusal::BadFrames;
            out = m;
            break;
        }
        case kPing:
            out = PingMsg{r.u32()};
            break;
        // The kind test at the top and the inputs branch leave only kPong for this case.
        default:
            out = PongMsg{r.u32()};
            break;
    }
    return PeerRefusal::None;
}

}  // namespace ragbrawl
