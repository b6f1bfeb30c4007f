// Two sides of an online duel in one process, each its own game, over a seeded fault link: late,
// reordered and lost packets and a drop-out. The confirmed frames' hashes must agree on both
// sides; a peer silent too long loses by forfeit; a peer's bad messages are dropped and counted.
#include <gtest/gtest.h>

#include <bit>
#include <map>
#include <memory>
#include <random>

#include "main/autopilot.hpp"
#include "online/rollback_session.hpp"
#include "test_support.hpp"

using namespace ragbrawl;

namespace {

constexpr double kTick = 1.0 / 60.0;

// One direction of a network path: each packet is lost, or arrives after its own delay.
struct FaultLink {
    struct Packet {
        double at;
        std::uint64_t order;
        std::vector<std::uint8_t> bytes;
    };
    std::mt19937 rng;
    double min_delay = 0.05, max_delay = 0.15, loss = 0.05;
    double cut_from = -1, cut_to = -1;  // nothing gets through in between
    double now = 0;
    std::uint64_t sent = 0;
    std::vector<Packet> queue;

    explicit FaultLink(std::uint32_t seed) : rng(seed) {}
    void send(std::span<const std::uint8_t> bytes) {
        ++sent;
        std::uniform_real_distribution<double> u(0, 1);
        if (now >= cut_from && now < cut_to) return;
        if (u(rng) < loss) return;
        // Jitter: a delay anywhere in the range, now and then a spike past it.
        double delay = min_delay + (max_delay - min_delay) * u(rng);
        if (u(rng) < 0.02) delay += 0.08;
        queue.push_back({now + delay, sent, {bytes.begin(), bytes.end()}});
    }
    void deliver(RollbackSession& to) {
        std::sort(queue.begin(), queue.end(),
                  [](const Packet& a, const Packet& b) { return a.at != b.at ? a.at < b.at : a.order < b.order; });
        std::size_t n = 0;
        while (n < queue.size() && queue[n].at <= now) ++n;
        std::vector<Packet> due(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(n));
        queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(n));
        for (const Packet& p : due) to.receive(p.bytes, now);
    }
};

// One phone: its own game of the duel, its autopilot, its session sending into `out`.
struct Side {
    Side(int side, FaultLink& out) : world(11), pilot(side, true) {
        world.load_game_scene(2);
        session = std::make_unique<RollbackSession>(*world.app, side,
                                                    [&out](std::span<const std::uint8_t> b) { out.send(b); });
    }
    void tick(double now) {
        InputState in;
        pilot.drive(world.scene(), session->counters().frames, in);
        const auto me = static_cast<std::size_t>(session->side());
        session->tick({in.joystick[me].x, in.joystick[me].y, in.fire1_held[me]}, now);
        const OnlineCounters& c = session->counters();
        if (c.confirmed_hash_frame >= 0) hashes[c.confirmed_hash_frame] = c.confirmed_hash;
    }
    TestWorld world;
    Autopilot pilot;
    std::unique_ptr<RollbackSession> session;
    std::map<std::int64_t, std::uint64_t> hashes;  // every confirmed hash seen, by frame
};

struct Match {
    explicit Match(std::uint32_t seed)
        : to_guest(seed), to_host(seed * 7919 + 1), host(0, to_guest), guest(1, to_host) {}
    // One tick of both phones' clocks; `guest_alive` false: the guest's phone has gone.
    void tick(bool guest_alive = true) {
        const double now = static_cast<double>(ticks++) * kTick;
        to_guest.now = to_host.now = now;
        to_host.deliver(*host.session);
        if (guest_alive) to_guest.deliver(*guest.session);
        host.tick(now);
        if (guest_alive) guest.tick(now);
    }
    const OnlineCounters& h() const { return host.session->counters(); }
    const OnlineCounters& g() const { return guest.session->counters(); }
    FaultLink to_guest, to_host;
    Side host, guest;
    std::uint64_t ticks = 0;
};

// Frames both sides hashed must carry equal hashes; returns how many were compared.
int equal_hashes(const Side& a, const Side& b) {
    int common = 0;
    for (const auto& [frame, hash] : a.hashes) {
        const auto it = b.hashes.find(frame);
        if (it == b.hashes.end()) continue;
        ++common;
        EXPECT_EQ(hash, it->second) << "the sides went apart by frame " << frame;
    }
    return common;
}

TEST(OnlineDuel, AMinuteOverALossyLinkWithADropOutEndsInEqualHashes) {
    Match m(26);
    // Three seconds in which nothing gets through either way, mid-match.
    m.to_guest.cut_from = m.to_host.cut_from = 20;
    m.to_guest.cut_to = m.to_host.cut_to = 23;
    bool lost_contact = false, back_after = false;
    while (std::min(m.h().confirmed_frame, m.g().confirmed_frame) < 3600 && m.ticks < 6000) {
        m.tick();
        const double now = static_cast<double>(m.ticks) * kTick;
        if (now > 22 && now < 23) lost_contact = lost_contact || (!m.h().connected && !m.g().connected);
        if (now > 25) back_after = back_after || (m.h().connected && m.g().connected);
    }
    for (const OnlineCounters* c : {&m.h(), &m.g()}) {
        EXPECT_EQ(c->state, OnlineState::Playing) << online_state_text(c->state);
        EXPECT_GE(c->confirmed_frame, 3600);
        EXPECT_EQ(c->hash_mismatches, 0u);
        EXPECT_GE(c->hashes_compared, 50u);
        EXPECT_EQ(c->messages_refused, 0u);
        EXPECT_GT(c->rollbacks, 50u) << "late inputs hardly ever differed from the prediction";
        EXPECT_GE(c->frames_resimulated, c->rollbacks);
        EXPECT_LE(c->frames_resimulated, c->rollbacks * RollbackSession::kMaxRollback);
        EXPECT_TRUE(c->input_delay == 1 || c->input_delay == 2) << c->input_delay;
        EXPECT_GT(c->round_trip_ms, 100);
        EXPECT_LT(c->round_trip_ms, 400);
    }
    EXPECT_TRUE(lost_contact) << "the drop-out went unnoticed";
    EXPECT_TRUE(back_after) << "the sides did not resume after the drop-out";
    EXPECT_GE(equal_hashes(m.host, m.guest), 55);
}

TEST(OnlineDuel, APeerSilentForTenSecondsLosesByForfeitAndNotBefore) {
    Match m(5);
    while (m.ticks < 300) m.tick();  // five seconds of play
    ASSERT_EQ(m.h().state, OnlineState::Playing);
    const std::uint64_t gone_at = m.ticks;
    const std::int64_t confirmed = m.h().confirmed_frame;
    while (m.ticks < gone_at + 590) m.tick(false);  // 9.8 s without the guest
    EXPECT_EQ(m.h().state, OnlineState::Playing);
    EXPECT_FALSE(m.h().connected);
    EXPECT_LE(m.h().confirmed_frame, confirmed + 20) << "frames confirmed without the peer's inputs";
    while (m.ticks < gone_at + 640) m.tick(false);
    EXPECT_EQ(m.h().state, OnlineState::WonByForfeit);
}

// Bytes of an inputs message by hand, for what this side's encoder refuses to write.
std::vector<std::uint8_t> raw_inputs(std::uint32_t first, float x) {
    std::vector<std::uint8_t> b{3};
    auto put = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    put(first);
    put(0xffffffffu);
    b.push_back(1);
    put(std::bit_cast<std::uint32_t>(x));
    put(0);
    b.push_back(0);
    return b;
}

TEST(OnlineDuel, BadMessagesFromThePeerAreDroppedAndCountedWhilePlayGoesOn) {
    Match m(9);
    while (m.ticks < 120) m.tick();
    std::vector<std::uint8_t> own_side;
    encode(HelloMsg{kPeerProtocol, 0, true}, own_side);
    std::vector<std::uint8_t> odd_hash;
    encode(HashMsg{100, 1}, odd_hash);
    const std::vector<std::vector<std::uint8_t>> bad = {
        {},
        {0xff, 0xff, 0xff},
        raw_inputs(130, 1.5f),
        raw_inputs(130, std::numeric_limits<float>::quiet_NaN()),
        raw_inputs(1000000, 0),  // far past any frame the peer can have reached
    };
    std::uint64_t injected = 0;
    while (m.ticks < 720) {
        m.tick();
        if (m.ticks % 30 != 0) continue;
        // The guest's input for a frame the host has confirmed, sent again as something else.
        std::vector<std::uint8_t> changed;
        encode(
            InputsMsg{
                static_cast<std::uint32_t>(m.h().confirmed_frame), InputsMsg::kNoFrame, {{0.123f, -0.456f, true}}},
            changed);
        std::vector<std::vector<std::uint8_t>> all = bad;
        all.insert(all.end(), {changed, own_side, odd_hash});
        for (const auto& b : all) {
            m.host.session->receive(b, static_cast<double>(m.ticks) * kTick);
            ++injected;
        }
    }
    EXPECT_EQ(m.h().messages_refused, injected);
    EXPECT_EQ(m.g().messages_refused, 0u);
    EXPECT_EQ(m.h().state, OnlineState::Playing);
    EXPECT_EQ(m.h().hash_mismatches + m.g().hash_mismatches, 0u);
    EXPECT_GT(m.h().confirmed_frame, 500);
    EXPECT_GE(equal_hashes(m.host, m.guest), 7);
}

}  // namespace
