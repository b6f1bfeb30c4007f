// One side of an online duel: the duel runs at once with this side's input (after a frame or two
// of input delay chosen from the round trip) and the other side's predicted (its last input
// held). When the other's input for a frame already run arrives and differs from the
// prediction, the game goes back to that frame's saved state and plays on again with it, up to
// kMaxRollback frames; a side that would need more waits for the other. Frames both inputs are
// known for are confirmed; the state hash of one such frame a second is exchanged and compared.
// A peer silent for up to kSilenceLimit seconds resumes where it was; after that the other side
// wins by forfeit.
//
// The session owns no transport: `receive` takes a peer's packet, `send` hands one out, and the
// caller's clock (seconds) comes with every call, so the same code runs over a data channel, a
// test's fault link or anything between.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "online/peer_messages.hpp"
#include "platform/app/app.hpp"

namespace ragbrawl {

enum class OnlineState {
    Connecting,  // hello sent, waiting for the peer to answer
    Playing,
    Desynced,     // the states went apart: the match stops rather than play on wrong
    WonByForfeit  // the peer stayed silent too long
};

struct OnlineCounters {
    bool connected = false;  // heard from the peer within the last second
    OnlineState state = OnlineState::Connecting;
    double round_trip_ms = 0;  // smoothed
    int input_delay = 0;       // frames, chosen at the start
    std::uint64_t frames = 0;  // frames run (the next frame's number)
    std::uint64_t rollbacks = 0;
    std::uint64_t frames_resimulated = 0;
    std::uint64_t waits = 0;  // ticks that ran no frame: too far ahead of the peer
    std::uint64_t hash_mismatches = 0;
    std::uint64_t hashes_compared = 0;
    std::uint64_t messages_refused = 0;      // malformed, or not fitting this match
    std::int64_t confirmed_frame = -1;       // the last frame both players' inputs are known for
    std::int64_t confirmed_hash_frame = -1;  // the last confirmed frame hashed (one a second)
    std::uint64_t confirmed_hash = 0;
    std::uint64_t bytes_sent = 0;
};

class RollbackSession {
public:
    static constexpr int kMaxRollback = 8;
    static constexpr double kSilenceLimit = 10;
    static constexpr std::uint32_t kHashEvery = 60;  // frames: a second of the duel
    using Send = std::function<void(std::span<const std::uint8_t>)>;

    // `side` 0 hosts and plays player 0; the scene to play is the app's active one, loaded alike
    // on both sides with the same seed.
    RollbackSession(App& app, int side, Send send, float frame_dt = 1.0f / 60.0f);

    // A packet from the peer. A malformed one, or one that cannot belong to this match, is
    // dropped and counted.
    void receive(std::span<const std::uint8_t> bytes, double now);
    // One tick of the caller's frame clock: the handshake, or this side's input for the next
    // frame and that frame (after any rollback a late input asks for).
    void tick(const PeerInput& local, double now);

    const OnlineCounters& counters() const { return counters_; }
    int side() const { return side_; }

private:
    static constexpr std::size_t kRing = 64;  // inputs kept per side, by frame
    static constexpr std::size_t kStates = kMaxRollback + 2;
    static constexpr std::size_t kHashes = 8;
    struct HashSlot {
        std::int64_t frame = -1;
        std::uint64_t hash = 0;
    };

    void handshake(double now);
    void start();
    void play(const PeerInput& local, double now);
    void send_message(const PeerMessage& msg);
    void send_inputs();
    void refuse(std::string_view why);
    bool on_inputs(const InputsMsg& m);
    bool on_hash(const HashMsg& m);
    PeerInput remote_for(std::uint64_t frame) const;
    void run_frame(std::uint64_t frame);
    void roll_back();
    void confirm();
    void compare(std::int64_t frame);

    App& app_;
    int side_;
    Send send_;
    float dt_;
    OnlineCounters counters_;
    std::vector<std::uint8_t> out_;

    // The handshake and the link.
    bool heard_hello_ = false, peer_heard_us_ = false, peer_ready_ = false, peer_inputs_seen_ = false;
    std::optional<double> last_heard_;
    double last_hello_ = -1, last_ping_ = -1, heard_at_ = 0;
    int peer_delay_ = 0;
    int rtt_samples_ = 0;

    // Inputs by frame (ring): this side's up to `local_end_`, the peer's known ones.
    std::array<PeerInput, kRing> local_{};
    std::array<PeerInput, kRing> remote_{};
    std::array<std::int64_t, kRing> remote_frame_{};  // the frame each remote slot holds, or -1
    std::array<PeerInput, kRing> used_{};             // the peer's input each frame ran with
    std::uint64_t local_end_ = 0;                     // local inputs exist for frames < this
    std::int64_t remote_known_ = -1;                  // every peer input up to here is known
    std::int64_t remote_latest_ = -1;                 // the latest peer input heard
    std::int64_t peer_ack_ = -1;                      // our inputs the peer holds, up to here
    std::optional<std::uint64_t> wrong_from_;         // earliest frame run on a wrong prediction
    std::optional<std::uint64_t> outside_at_;         // a frame that reached outside, unconfirmed

    // States before each recent frame, and the hashes after hash frames.
    std::array<AppSnapshot, kStates> states_;
    std::uint64_t states_from_ = 0;  // no state before this frame is kept (a scene load)
    std::array<HashSlot, kHashes> ours_{}, theirs_{};
    std::uint64_t tick_ = 0;
};

std::string_view online_state_text(OnlineState s);

}  // namespace ragbrawl
