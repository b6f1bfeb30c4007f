/*
 * Packets and frames meet here: receive files the peer's messages into rings and flags, and tick,
 * on the caller's clock, acts on them. Once the handshake ends in start, each tick repairs a wrong
 * prediction, runs one frame or waits, then sends inputs and confirms. remote_known_ ties it
 * together: it limits how far play may run ahead, picks the input remote_for predicts with and
 * decides what confirm may hash. A tick must roll back before it runs or confirms anything, or new
 * frames would build on a wrong state.
 */
#include "online/rollback_session.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "main/state_hash.hpp"

namespace ragbrawl {

namespace {
constexpr double kHelloEvery = 0.1;  // seconds, until the peer answers
constexpr double kPingEvery = 0.2;
constexpr double kConnectedWithin = 1.0;
constexpr double kStartAfter = 1.0;  // without enough round trips, start anyway
constexpr int kRoundTripsToStart = 2;
constexpr std::uint64_t kHashRepeatTicks = 15;  // a lost hash is sent again

// Milliseconds, wrapping at 32 bits; the pong subtraction is unsigned as well, so a round trip
// across the wrap still measures right.
std::uint32_t stamp_of(double now) { return static_cast<std::uint32_t>(static_cast<std::int64_t>(now * 1000)); }
}  // namespace

std::string_view online_state_text(OnlineState s) {
    switch (s) {
        case OnlineState::Connecting:
            return "connecting";
        case OnlineState::Playing:
            return "playing";
        case OnlineState::Desynced:
            return "desynced";
        case OnlineState::WonByForfeit:
            return "won by forfeit";
    }
    return "?";
}

RollbackSession::RollbackSession(App& app, int side, Send send, float frame_dt)
    : app_(app), side_(side), send_(std::move(send)), dt_(frame_dt) {
    if (side != 0 && side != 1) throw std::invalid_argument("an online duel has sides 0 and 1");
    if (!app.active_scene()) throw std::logic_error("an online session plays the active scene");
    // Zero would read as "frame 0 is held" and start remote_known_ off too high.
    remote_frame_.fill(-1);
}

// The span handed to send_ points into out_, which the next message reuses, so the callback must
// copy bytes it wants to keep.
void RollbackSession::send_message(const PeerMessage& msg) {
    encode(msg, out_);
    counters_.bytes_sent += out_.size();
    send_(out_);
}

void RollbackSession::refuse(std::string_view why) {
    ++counters_.messages_refused;
    app_.log("online: a peer message dropped: " + std::string(why));
}

// A refused message returns before last_heard_ is set, so it cannot put off the forfeit.
void RollbackSession::receive(std::span<const std::uint8_t> bytes, double now) {
    PeerMessage msg;
    if (const PeerRefusal why = decode(bytes, msg); why != PeerRefusal::None) return refuse(refusal_text(why));
    if (const auto* m = std::get_if<HelloMsg>(&msg)) {
        if (m->side == side_) return refuse("the peer claims this side");
        if (!heard_hello_) heard_at_ = now;
        heard_hello_ = true;
        peer_heard_us_ = peer_heard_us_ || m->heard;
    } else if (const auto* m = std::get_if<ReadyMsg>(&msg)) {
        peer_ready_ = true;
        peer_delay_ = m->delay;
    } else if (const auto* m = std::get_if<InputsMsg>(&msg)) {
        if (!on_inputs(*m)) return;
    } else if (const auto* m = std::get_if<HashMsg>(&msg)) {
        if (!on_hash(*m)) return;
    } else if (const auto* m = std::get_if<PingMsg>(&msg)) {
        send_message(PongMsg{m->stamp});
    } else if (const auto* m = std::get_if<PongMsg>(&msg)) {
        // A stamp later than the present wraps to a huge unsigned value, so the limit below
        // refuses it too.
        const double sample = static_cast<double>(stamp_of(now) - m->stamp);
        if (sample > 60000) return refuse("a pong for no ping sent");
        // The first sample is taken whole, later ones by a fifth: 100 ms followed by a sample of
        // 150 gives 110.
        counters_.round_trip_ms = rtt_samples_++ == 0 ? sample : counters_.round_trip_ms * 0.8 + sample * 0.2;
    }
    last_heard_ = now;
}

// Checks the whole message before storing any of it, so a refusal leaves the rings untouched.
bool RollbackSession::on_inputs(const InputsMsg& m) {
    const auto first = static_cast<std::int64_t>(m.first);
    const auto last = first + static_cast<std::int64_t>(m.inputs.size()) - 1;
    // Keeps the slot of remote_known_, the prediction's source, from being overwritten: with 9
    // known, frame 72 fits but 73 would land on 9's slot.
    if (last >= remote_known_ + static_cast<std::int64_t>(kRing)) {
        refuse("inputs too far ahead");
        return false;
    }
    if (m.ack != InputsMsg::kNoFrame && m.ack >= local_end_) {
        refuse("an ack of inputs never sent");
        return false;
    }
    // A peer never changes an input it sent: such a message is refused whole.
    for (std::int64_t g = std::max(first, remote_known_ - static_cast<std::int64_t>(kRing) + 1); g <= last; ++g) {
        const std::size_t slot = static_cast<std::size_t>(g) % kRing;
        if (remote_frame_[slot] == g && !(remote_[slot] == m.inputs[static_cast<std::size_t>(g - first)])) {
            refuse("an input changed after it was sent");
            return false;
        }
    }
    peer_inputs_seen_ = true;
    if (m.ack != InputsMsg::kNoFrame) peer_ack_ = std::max(peer_ack_, static_cast<std::int64_t>(m.ack));
    // Inputs may arrive with gaps. Those beyond a gap are stored now, and remote_known_ moves over
    // them once the gap is filled.
    for (std::int64_t g = std::max(first, remote_known_ + 1); g <= last; ++g) {
        const std::size_t slot = static_cast<std::size_t>(g) % kRing;
        if (remote_frame_[slot] == g) continue;
        remote_[slot] = m.inputs[static_cast<std::size_t>(g - first)];
        remote_frame_[slot] = g;
        remote_latest_ = std::max(remote_latest_, g);
        const auto frame = static_cast<std::uint64_t>(g);
        // used_ holds what the frame really ran with, so a prediction that proved right costs no
        // rollback. Of several wrong frames the earliest counts, since replaying from it covers
        // the rest.
        if (frame < counters_.frames && !(used_[slot] == remote_[slot]))
            wrong_from_ = std::min(wrong_from_.value_or(frame), frame);
    }
    while (remote_frame_[static_cast<std::size_t>(remote_known_ + 1) % kRing] == remote_known_ + 1) ++remote_known_;
    return true;
}

// Either side may reach a hash frame first. If this side has already confirmed it, the comparison
// happens here; otherwise the hash waits in theirs_ until confirm gets there.
bool RollbackSession::on_hash(const HashMsg& m) {
    if ((m.frame + 1) % kHashEvery != 0) {
        refuse("a hash of a frame no hash is taken after");
        return false;
    }
    HashSlot& slot = theirs_[(m.frame / kHashEvery) % kHashes];
    if (slot.frame == m.frame) return true;  // sent again
    slot = {m.frame, m.hash};
    if (slot.frame <= counters_.confirmed_hash_frame) compare(slot.frame);
    return true;
}

// Desynced and WonByForfeit are final: nothing is sent or run after them.
void RollbackSession::tick(const PeerInput& local, double now) {
    ++tick_;
    if (counters_.state == OnlineState::Desynced || counters_.state == OnlineState::WonByForfeit) return;
    counters_.connected = last_heard_ && now - *last_heard_ < kConnectedWithin;
    if (counters_.state == OnlineState::Playing && last_heard_ && now - *last_heard_ > kSilenceLimit) {
        counters_.state = OnlineState::WonByForfeit;
        app_.log("online: the peer was silent for " + std::to_string(static_cast<int>(kSilenceLimit)) +
                 " s; this side wins by forfeit");
        return;
    }
    if (heard_hello_ && (last_ping_ < 0 || now - last_ping_ >= kPingEvery)) {
        last_ping_ = now;
        send_message(PingMsg{stamp_of(now)});
    }
    if (counters_.state == OnlineState::Connecting) {
        handshake(now);
        return;
    }
    play(local, now);
}

void RollbackSession::handshake(double now) {
    if (last_hello_ < 0 || now - last_hello_ >= kHelloEvery) {
        last_hello_ = now;
        send_message(HelloMsg{kPeerProtocol, static_cast<std::uint8_t>(side_), heard_hello_});
    }
    // A peer already playing sends no more hellos, so its ready or inputs messages also prove it
    // heard this side, even if every hello saying so was lost.
    const bool both_heard = heard_hello_ && (peer_heard_us_ || peer_ready_ || peer_inputs_seen_);
    if (both_heard && (rtt_samples_ >= kRoundTripsToStart || now - heard_at_ >= kStartAfter)) start();
}

// With a 60 Hz frame, a 200 ms round trip is 6 frames one way and gives a delay of 1; 240 ms is
// 7.2, above 7, and gives 2. With no sample yet the delay is 1.
void RollbackSession::start() {
    // What the rollback cannot hide waits as input delay: one frame unless the way there takes
    // longer than the frames a rollback reaches back, less one.
    const double one_way_frames = counters_.round_trip_ms / 2000.0 / static_cast<double>(dt_);
    counters_.input_delay = one_way_frames > kMaxRollback - 1 ? 2 : 1;
    // No input was read for the first delayed frames, so they run on neutral input, which is sent
    // to the peer like any other.
    for (int f = 0; f < counters_.input_delay; ++f) local_[static_cast<std::size_t>(f)] = {};
    local_end_ = static_cast<std::uint64_t>(counters_.input_delay);
    counters_.state = OnlineState::Playing;
    app_.set_hold_loads(true);
    // Lets the first playing tick send its ready message at once.
    last_hello_ = -1;
}

// Starts again from the oldest unacknowledged input each time, so a lost packet is made good by
// the next one. The ack for the peer's inputs travels along.
void RollbackSession::send_inputs() {
    const auto from = static_cast<std::uint64_t>(peer_ack_ + 1);
    if (from >= local_end_) return;
    InputsMsg m;
    m.first = static_cast<std::uint32_t>(from);
    m.ack = remote_known_ < 0 ? InputsMsg::kNoFrame : static_cast<std::uint32_t>(remote_known_);
    const std::uint64_t to = std::min<std::uint64_t>(local_end_, from + kMaxInputsPerMessage);
    for (std::uint64_t f = from; f < to; ++f) m.inputs.push_back(local_[f % kRing]);
    send_message(m);
}

void RollbackSession::play(const PeerInput& local, double now) {
    if (!peer_inputs_seen_ && (last_hello_ < 0 || now - last_hello_ >= kHelloEvery)) {
        last_hello_ = now;
        send_message(ReadyMsg{static_cast<std::uint8_t>(counters_.input_delay)});
    }
    // This may lower counters_.frames, so f is read after it.
    if (wrong_from_) roll_back();
    const std::uint64_t f = counters_.frames;
    bool run = true;
    // A frame that reached outside the game state (a load held, the saves, the device's settings,
    // the ad service) is the last one run until it is confirmed: no rollback reaches back over it.
    if (outside_at_ && static_cast<std::int64_t>(*outside_at_) <= remote_known_) outside_at_.reset();
    if (outside_at_) run = false;
    // Reached only when the frame that asked for the load is confirmed, so no late input can undo
    // the load.
    if (run && app_.load_held()) {
        // The new scene's objects start here, before the first state kept of it: a start that
        // reaches outside (the ad service hands out a handle) then never runs twice.
        app_.apply_held_load();
        app_.set_context_dt(dt_);
        app_.active_scene()->run_pending_starts();
        states_from_ = f;
    }
    // A frame runs only while a late input for it could still be played again, and while the
    // peer can still be sent every input it has not confirmed.
    if (static_cast<std::int64_t>(f) - (remote_known_ + 1) >= kMaxRollback) run = false;
    // Stops before a new local input could overwrite one the peer may still need again.
    if (local_end_ - static_cast<std::uint64_t>(peer_ack_ + 1) >= kRing - 1) run = false;
    // A side well ahead of the peer (by the peer's latest input, less its delay, plus half the
    // round trip) lets every third tick pass, so both run at the same frame at the same time.
    if (run && remote_latest_ >= 0) {
        const double rtt_frames = counters_.round_trip_ms / 1000.0 / static_cast<double>(dt_);
        // At 60 Hz, with latest input 97, delay 1 and a 100 ms round trip, the peer is taken to be
        // at 96 + 3 = 99. Frame 100 runs freely; frame 102 would skip every third tick.
        const double peer_now = static_cast<double>(remote_latest_ - peer_delay_) + rtt_frames / 2;
        if (static_cast<double>(f) - peer_now > 2 && tick_ % 3 == 0) run = false;
    }
    if (run) {
        // Input is read only on ticks that run a frame, and is stored for a later frame, past the
        // delay. An invalid one becomes neutral before either side uses it.
        local_[local_end_ % kRing] = valid_input(local) ? local : PeerInput{};
        ++local_end_;
        run_frame(f);
        counters_.frames = f + 1;
    } else {
        ++counters_.waits;
    }
    // Done on waiting ticks too: a peer stalled for lack of these inputs could otherwise never go
    // on.
    send_inputs();
    confirm();
}

// Uses the real input where it is held, even beyond a gap, else repeats the one at remote_known_,
// else stays neutral.
PeerInput RollbackSession::remote_for(std::uint64_t frame) const {
    const std::size_t slot = frame % kRing;
    if (remote_frame_[slot] == static_cast<std::int64_t>(frame)) return remote_[slot];
    if (remote_known_ >= 0) return remote_[static_cast<std::size_t>(remote_known_) % kRing];
    return {};
}

void RollbackSession::run_frame(std::uint64_t frame) {
    // Saved before the frame runs, so restoring it replays this very frame. A replay also replaces
    // the states, used inputs and hashes left by the wrong run.
    app_.save_state(states_[frame % kStates]);
    const PeerInput me = local_[frame % kRing];
    const PeerInput them = remote_for(frame);
    used_[frame % kRing] = them;
    InputState in;
    // Each player's input goes to the same index on both machines, whichever side is local, so
    // both games see identical input.
    const auto mine = static_cast<std::size_t>(side_);
    const auto other = static_cast<std::size_t>(1 - side_);
    in.joystick[mine] = {me.x, me.y};
    in.fire1_held[mine] = me.fire1;
    in.agree[mine] = me.agree;
    in.agree[other] = them.agree;
    in.joystick[other] = {them.x, them.y};
    in.fire1_held[other] = them.fire1;
    app_.input().begin_frame(in);
    const std::uint64_t outside = app_.outside_changes();
    app_.run_frame(dt_);
    if (app_.load_held() || app_.outside_changes() != outside) outside_at_ = frame;
    if ((frame + 1) % kHashEvery == 0)
        ours_[(frame / kHashEvery) % kHashes] = {static_cast<std::int64_t>(frame), state_hash(app_)};
}

void RollbackSession::roll_back() {
    const std::uint64_t from = *wrong_from_;
    wrong_from_.reset();
    const std::uint64_t end = counters_.frames;
    if (from >= end) return;
    // That frame was the last one run, so it is among those replayed; run_frame marks it again if
    // it still reaches outside.
    outside_at_.reset();
    if (from < states_from_ || end - from > kMaxRollback)
        throw std::logic_error("a rollback past the frames kept");  // the run rule above prevents it
    app_.restore_state(states_[from % kStates]);
    app_.set_resimulating(true);
    std::uint64_t f = from;
    for (; f < end; ++f) {
        run_frame(f);
        // Played again, a frame may now reach outside: the frames after it wait for it.
        if (outside_at_ == f) {
            // The frame that reached outside has run and counts. If 95 to 99 are replayed and 97
            // stops the loop, frames becomes 98.
            ++f;
            break;
        }
    }
    app_.set_resimulating(false);
    counters_.frames = f;
    ++counters_.rollbacks;
    counters_.frames_resimulated += f - from;
}

void RollbackSession::confirm() {
    const std::int64_t ran = static_cast<std::int64_t>(counters_.frames) - 1;
    // The rollback came earlier in this tick, so frames up to here have run on real inputs from
    // both sides.
    const std::int64_t c = std::min(remote_known_, ran);
    if (c <= counters_.confirmed_frame) {
        if (counters_.confirmed_hash_frame >= 0 && tick_ % kHashRepeatTicks == 0)
            send_message(HashMsg{static_cast<std::uint32_t>(counters_.confirmed_hash_frame), counters_.confirmed_hash});
        return;
    }
    counters_.confirmed_frame = c;
    // The last hash frame at or before c: 130 gives 131 / 60 * 60 - 1 = 119, and 58 gives -1,
    // meaning none yet.
    const std::int64_t h = (c + 1) / kHashEvery * kHashEvery - 1;
    if (h <= counters_.confirmed_hash_frame) return;
    const HashSlot& ours = ours_[static_cast<std::size_t>(h / kHashEvery) % kHashes];
    if (ours.frame != h) return;  // ran before a load this side started from: nothing to compare
    counters_.confirmed_hash_frame = h;
    counters_.confirmed_hash = ours.hash;
    send_message(HashMsg{static_cast<std::uint32_t>(h), ours.hash});
    compare(h);
}

void RollbackSession::compare(std::int64_t frame) {
    const std::size_t at = static_cast<std::size_t>(frame / kHashEvery) % kHashes;
    const HashSlot& ours = ours_[at];
    const HashSlot& theirs = theirs_[at];
    // One hash is still absent or its slot holds another frame; nothing is counted.
    if (ours.frame != frame || theirs.frame != frame) return;
    ++counters_.hashes_compared;
    if (ours.hash == theirs.hash) return;
    ++counters_.hash_mismatches;
    counters_.state = OnlineState::Desynced;
    app_.log("online: state hash mismatch after frame " + std::to_string(frame) + ": " + hash_text(ours.hash) +
             " here, " + hash_text(theirs.hash) + " on the " + (side_ == 0 ? "guest" : "host"));
}

}  // namespace ragbrawl
