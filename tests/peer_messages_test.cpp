// The peers' messages: every kind written and read back unchanged, and bytes a peer could send
// that are not a valid message refused with the reason, never read past their end.
#include "online/peer_messages.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <stdexcept>

using namespace ragbrawl;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Lowest byte first, so 0x80000000 becomes 0, 0, 0, 0x80. The bytes are built without encode(),
// which refuses to write the malformed messages that decode() has to be tried on.
void put32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
// Copies the bit pattern, so NaN and infinity reach the decoder as they are.
void putf(Bytes& b, float v) { put32(b, std::bit_cast<std::uint32_t>(v)); }
// An inputs message by hand: first frame, ack, the count it claims, and (x, y, flags) triples.
Bytes inputs_bytes(std::uint32_t first, std::uint32_t ack, std::uint8_t count,
                   std::initializer_list<std::tuple<float, float, std::uint8_t>> inputs) {
    // One element of value 3, the kind byte of an inputs message. With the two 32-bit numbers and
    // the count the header is 10 bytes, and each input adds 9: one input makes 19, two make 28.
    Bytes b{3};
    put32(b, first);
    put32(b, ack);
    // The count is written as claimed, not taken from the list, so a case can make the two
    // disagree.
    b.push_back(count);
    for (const auto& [x, y, flags] : inputs) {
        putf(b, x);
        putf(b, y);
        b.push_back(flags);
    }
    return b;
}

struct GoodCase {
    const char* name;
    PeerMessage msg;
    // The exact encoded size, kind byte included: a hash is 1 + 4 + 8 = 13.
    std::size_t bytes;
};
void PrintTo(const GoodCase& c, std::ostream* os) { *os << c.name; }

InputsMsg full_inputs() {
    // The last input falls on frame kMaxPeerFrame - 1. A message starting at kMaxPeerFrame itself
    // is refused in the bad cases below.
    InputsMsg m{kMaxPeerFrame - static_cast<std::uint32_t>(kMaxInputsPerMessage), 41, {}};
    // The stick's x swings between both allowed ends, while the two flags change with periods of 3
    // and 4, so that they don't simply move together.
    for (std::size_t i = 0; i < kMaxInputsPerMessage; ++i)
        m.inputs.push_back({i % 2 ? -1.0f : 1.0f, static_cast<float>(i) / 40.0f, i % 3 == 0, i % 4 == 1});
    return m;
}

const GoodCase kGood[] = {
    {"hello", HelloMsg{kPeerProtocol, 1, true}, 4},
    {"ready", ReadyMsg{2}, 2},
    {"one_input", InputsMsg{0, InputsMsg::kNoFrame, {{0.5f, -0.25f, true}}}, 19},
    {"agreeing_input", InputsMsg{3, 2, {{0, 0, false, true}, {0, 0, true, true}}}, 28},
    {"full_inputs_at_the_last_frames", full_inputs(), kMaxPeerMessageBytes},
    {"hash", HashMsg{59, 0xfedcba9876543210ULL}, 13},
    {"ping", PingMsg{0xffffffffu}, 5},
    {"pong", PongMsg{7}, 5},
};

class PeerMessagesGood : public ::testing::TestWithParam<GoodCase> {};

TEST_P(PeerMessagesGood, WriteAndReadBackUnchanged) {
    Bytes bytes;
    encode(GetParam().msg, bytes);
    EXPECT_EQ(bytes.size(), GetParam().bytes);
    PeerMessage back;
    // Stops here on a refusal, since comparing a message that was never decoded would say nothing.
    ASSERT_EQ(decode(bytes, back), PeerRefusal::None);
    EXPECT_EQ(back, GetParam().msg);
    // One byte short or long is the wrong size for every kind.
    Bytes shorter(bytes.begin(), bytes.end() - 1);
    // Even the shortest kind, two bytes, still has its kind byte after the cut, so the answer is
    // BadSize and not Empty.
    EXPECT_EQ(decode(shorter, back), PeerRefusal::BadSize);
    bytes.push_back(0);
    EXPECT_EQ(decode(bytes, back), PeerRefusal::BadSize);
}

// The case names become test names, so they must be unique and keep to letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, PeerMessagesGood, ::testing::ValuesIn(kGood),
                         [](const auto& info) { return std::string(info.param.name); });

struct BadCase {
    const char* name;
    Bytes bytes;
    PeerRefusal why;
};
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Rows aim at one fault each, so that the expected reason is unambiguous. stick_nan puts its bad
// value in the second input, which a check of the first alone would miss.
std::vector<BadCase> bad_cases() {
    return {
        {"empty", {}, PeerRefusal::Empty},
        {"kind_zero", {0, 1, 2, 3}, PeerRefusal::UnknownKind},
        {"kind_past_the_last", {7, 0, 0, 0, 0}, PeerRefusal::UnknownKind},
        {"hello_other_protocol", {1, kPeerProtocol + 1, 0, 0}, PeerRefusal::BadField},
        {"hello_third_side", {1, kPeerProtocol, 2, 0}, PeerRefusal::BadField},
        {"hello_unknown_flag", {1, kPeerProtocol, 0, 2}, PeerRefusal::BadField},
        {"ready_delay_too_long", {2, 9}, PeerRefusal::BadField},
        {"hash_frame_out_of_range", {4, 0, 0, 0, 0x80, 1, 2, 3, 4, 5, 6, 7, 8}, PeerRefusal::BadFrames},
        {"inputs_header_cut", {3, 0, 0, 0, 0, 0, 0, 0, 0}, PeerRefusal::BadSize},
        {"inputs_fewer_than_counted", inputs_bytes(0, 0, 2, {{0, 0, 0}}), PeerRefusal::BadSize},
        {"inputs_more_than_counted", inputs_bytes(0, 0, 1, {{0, 0, 0}, {0, 0, 0}}), PeerRefusal::BadSize},
        {"inputs_none", inputs_bytes(0, 0, 0, {}), PeerRefusal::BadField},
        {"inputs_too_many",
         [] {
             Bytes b = inputs_bytes(0, 0, kMaxInputsPerMessage + 1, {});
             // Pads with 9 zero bytes for each claimed input, so the size agrees with the count
             // and only the count itself can be refused.
             b.resize(b.size() + (kMaxInputsPerMessage + 1) * 9, 0);
             return b;
         }(),
         PeerRefusal::BadField},
        {"inputs_past_the_last_frame", inputs_bytes(kMaxPeerFrame, 0, 1, {{0, 0, 0}}), PeerRefusal::BadFrames},
        {"inputs_ack_out_of_range", inputs_bytes(0, 0x80000000u, 1, {{0, 0, 0}}), PeerRefusal::BadFrames},
        {"inputs_unknown_flag", inputs_bytes(0, 0, 1, {{0, 0, 4}}), PeerRefusal::BadField},
        {"stick_above_one", inputs_bytes(0, 0, 1, {{1.0001f, 0, 0}}), PeerRefusal::BadInput},
        {"stick_below_minus_one", inputs_bytes(0, 0, 1, {{0, -1.5f, 0}}), PeerRefusal::BadInput},
        {"stick_nan", inputs_bytes(0, 0, 2, {{0, 0, 0}, {kNaN, 0, 0}}), PeerRefusal::BadInput},
        {"stick_infinite", inputs_bytes(0, 0, 1, {{0, -kInf, 1}}), PeerRefusal::BadInput},
    };
}

class PeerMessagesBad : public ::testing::TestWithParam<BadCase> {};

TEST_P(PeerMessagesBad, AreRefusedWithTheReason) {
    PeerMessage out;
    // The second decode() runs only when the comparison fails, to put the actual reason into
    // words.
    EXPECT_EQ(decode(GetParam().bytes, out), GetParam().why) << refusal_text(decode(GetParam().bytes, out));
}

INSTANTIATE_TEST_SUITE_P(Bytes, PeerMessagesBad, ::testing::ValuesIn(bad_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The same limits as decode() keeps, met here by an exception: no inputs, a stick beyond 1, NaN, a
// frame past the last, and too many inputs.
TEST(PeerMessages, ThisSideNeverSendsWhatThePeerWouldRefuse) {
    Bytes out;
    EXPECT_THROW(encode(InputsMsg{0, 0, {}}, out), std::invalid_argument);
    EXPECT_THROW(encode(InputsMsg{0, 0, {{2, 0, false}}}, out), std::invalid_argument);
    EXPECT_THROW(encode(InputsMsg{0, 0, {{0, kNaN, false}}}, out), std::invalid_argument);
    EXPECT_THROW(encode(InputsMsg{kMaxPeerFrame, 0, {{0, 0, false}}}, out), std::invalid_argument);
    InputsMsg too_many{0, 0, std::vector<PeerInput>(kMaxInputsPerMessage + 1)};
    EXPECT_THROW(encode(too_many, out), std::invalid_argument);
}

}  // namespace
