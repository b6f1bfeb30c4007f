// The compact replay file: every recorded value comes back bit for bit, and a damaged file is
// refused with a message naming the file and what is wrong with it.
#include "main/replay_codec.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "main/replay.hpp"

using namespace ragbrawl;

namespace {

// Builds replays in memory, encodes them, parses them back and compares floats by bit pattern. The
// second half gives Replay::parse damaged bytes from three sources: a good file cut or altered, a
// file put together by hand from varints and a deflated stream, and a sample replay with one bad
// value run through the encoder. Each must throw a ReplayError that starts with the file name and
// contains the listed fragments. The hand-made files spell out the byte layout, so a change of
// format has to be carried into those helpers too.
ReplayFrame frame(float dt, Vec2 stick0 = {}, bool fire0 = false) {
    ReplayFrame f;
    f.dt = dt;
    f.input.joystick[0] = stick0;
    f.input.fire1_held[0] = fire0;
    return f;
}

// The damage cases index into this replay: progress[0] is coins, progress[2] is soundOnOff,
// device[1] is volume, and frames 3, 7 and 9 get changed. Keep that order when adding entries. The
// seed is above 2147483647, so reading it back as a signed 32-bit value would show.
Replay sample() {
    Replay r;
    r.seed = 4000000000u;
    r.scene = "2";
    r.progress = {{"coins", 2147483647}, {"player_0_Stats_HP", 12}, {"soundOnOff", 1}};
    r.device = {{"runs", 7}, {"volume", 0.35}, {"hint_seen", -0.0}};
    for (int i = 0; i < 200; ++i) {
        // Stick 0's x follows a sine, and fire is held for the first 10 of every 30 frames. Stick
        // 1 jumps once, from -1 to 1 at frame 101. The one-frame events sit on frames of their
        // own, 40 to 44, so two flags swapped by the codec cannot cancel out.
        ReplayFrame f = frame(1.0f / 60.0f, {std::sin(static_cast<float>(i) * 0.1f), -0.25f}, i % 30 < 10);
        f.input.joystick[1] = {i > 100 ? 1.0f : -1.0f, 0.0f};
        f.input.fire1_held[1] = i == 150;
        if (i == 40) f.input.taps = {"menu/play", "hud/pause"};
        f.input.space_down = i == 41;
        f.input.escape_down = i == 42;
        f.input.fire2_down = i == 43;
        f.focus_pause = i == 44;
        r.frames.push_back(f);
    }
    return r;
}

void expect_same(const Replay& a, const Replay& b) {
    EXPECT_EQ(a.seed, b.seed);
    EXPECT_EQ(a.scene, b.scene);
    EXPECT_EQ(a.progress, b.progress);
    EXPECT_EQ(a.device, b.device);
    // Stops this function before the loop could index past the shorter list; the calling test
    // carries on.
    ASSERT_EQ(a.frames.size(), b.frames.size());
    // Comparing with == would take 0.0 for -0.0.
    const auto bits = [](float v) { return std::bit_cast<std::uint32_t>(v); };
    for (std::size_t i = 0; i < a.frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        const ReplayFrame &x = a.frames[i], &y = b.frames[i];
        EXPECT_EQ(bits(x.dt), bits(y.dt));
        for (std::size_t p = 0; p < 2; ++p) {
            EXPECT_EQ(bits(x.input.joystick[p].x), bits(y.input.joystick[p].x));
            EXPECT_EQ(bits(x.input.joystick[p].y), bits(y.input.joystick[p].y));
            EXPECT_EQ(x.input.fire1_held[p], y.input.fire1_held[p]);
        }
        EXPECT_EQ(x.input.space_down, y.input.space_down);
        EXPECT_EQ(x.input.escape_down, y.input.escape_down);
        EXPECT_EQ(x.input.fire2_down, y.input.fire2_down);
        EXPECT_EQ(x.focus_pause, y.focus_pause);
        EXPECT_EQ(x.input.taps, y.input.taps);
    }
}

struct RoundTrip {
    const char* name;
    Replay replay;
};

TEST(CompactReplay, EveryValueComesBackBitForBit) {
    Replay edges;
    // Values whose bit patterns lie far apart: the deltas of the coding must span them.
    for (const float v : {-0.0f, 1.0f, -1.0f, std::numeric_limits<float>::denorm_min(), -0.5f, 0.0f})
        edges.frames.push_back(frame(0.0f, {v, -v}));
    // After frames with dt 0, dt goes to 1 and then to the smallest denormal. As bit patterns that
    // is 0, 0x3f800000, 1: a long step up and a long one back down.
    edges.frames.push_back(frame(1.0f));
    edges.frames.push_back(frame(std::numeric_limits<float>::denorm_min()));
    Replay taps_only;
    for (int i = 0; i < 3; ++i) {
        taps_only.frames.push_back(frame(1.0f / 60.0f));
        taps_only.frames.back().input.taps = {"shop/buy_hp"};  // the same tap on frames in a row
    }
    // Ends the run of equal tap lists: the last frame holds two taps, the two before it one each.
    taps_only.frames.back().input.taps.push_back("");
    Replay long_still;
    long_still.frames.assign(100000, frame(1.0f / 60.0f));
    const RoundTrip cases[] = {
        {"empty", Replay{}},
        {"sample", sample()},
        {"far-apart values", edges},
        {"repeated taps", taps_only},
        {"a long run of one frame", long_still},
    };
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = replay_codec::encode(c.replay);
        // The escape \x89 ends at R, which is not a hex digit, so the literal is four bytes.
        ASSERT_EQ(bytes.substr(0, 4), "\x89RBR");
        expect_same(c.replay, Replay::parse(bytes, "r.rbr"));
    }
    EXPECT_LT(replay_codec::encode(long_still).size(), 100u) << "a run of equal frames is one count";
}

TEST(CompactReplay, JsonReplaysStillReadAndAreToldApartByContent) {
    Replay r = sample();
    r.progress.clear();  // the JSON form has neither
    r.device.clear();
    // The extensions are the wrong way round here: JSON text under .rbr, then the compact form
    // under .json. A parser that went by the name would fail both.
    expect_same(r, Replay::parse(r.to_text(), "old.rbr"));
    expect_same(r, Replay::parse(r.to_bytes(), "new.json"));
}

// -- damaged files

void put_varint(std::string& out, std::uint64_t v) {
    // Seven bits to a byte, lowest group first, with the high bit set on all but the last byte.
    // 300 becomes ac 02, and 0 still takes one byte.
    for (; v >= 0x80; v >>= 7) out.push_back(static_cast<char>((v & 0x7f) | 0x80));
    out.push_back(static_cast<char>(v));
}

std::string deflated(const std::string& raw) {
    // compressBound is the worst case, so compress has room enough. It takes `size` as the
    // capacity and sets it to the bytes written, which is why the string is resized afterwards.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string out(size, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
             static_cast<uLong>(raw.size()));
    out.resize(size);
    return out;
}

// A file made by hand: seed 1, scene "2", no saved keys or device settings, `frames` frames
// whose input stream is `inputs`, declared as `declared` bytes (its real size by default).
std::string handmade(std::uint64_t frames, const std::string& inputs, std::int64_t declared = -1) {
    // The length is given because the literal holds zero bytes, at which a plain C string would
    // end. It is split before the 2 because \x012 would read as one escape. The bytes are the
    // magic number, version 1, seed 1, scene length 1, the scene "2" and two zero counts.
    std::string out(
        "\x89RBR\x01\x01\x01"
        "2\x00\x00",
        10);
    put_varint(out, frames);
    // A negative `declared` asks for the real size; other values let a case lie about it.
    put_varint(out, declared < 0 ? inputs.size() : static_cast<std::uint64_t>(declared));
    return out + deflated(inputs);
}

// An input stream of sections by hand, in their order: events, deltas, the four stick axes,
// buttons, taps; those left out are empty.
std::string sections(std::vector<std::string> parts) {
    // Pads to eight, since the table always has eight lengths ahead of the contents. A single
    // section "\x02" becomes 01, seven zeros, then 02.
    parts.resize(8);
    std::string out;
    for (const std::string& p : parts) put_varint(out, p.size());
    for (const std::string& p : parts) out += p;
    return out;
}

// The encoder runs while the case table is being built, outside the try block, so these cases need
// to_bytes to write bad values as they are and leave the refusal to the parser.
Replay with(const std::function<void(Replay&)>& change) {
    Replay r = sample();
    change(r);
    return r;
}

struct Damage {
    const char* name;
    std::string bytes;
    // All of these must occur in the message, in whatever order.
    std::vector<const char*> says;
};

TEST(CompactReplay, DamagedFilesAreRefusedSayingWhatIsWrong) {
    const std::string good = sample().to_bytes();
    // The magic number is bytes 0 to 3 and the version byte 4. cut(12) keeps those 5, 5 more for
    // the seed as a varint and 2 for the scene, so it ends right before the saved key count.
    const auto cut = [&](std::size_t n) { return good.substr(0, n); };
    std::string flipped = good;
    // Counted from the end, ahead of the stream's closing 4-byte checksum, so the damage lands in
    // the compressed data. XOR with a nonzero value is sure to change the byte.
    flipped[flipped.size() - 30] = static_cast<char>(flipped[flipped.size() - 30] ^ 0x5a);
    std::string newer = good;
    newer[4] = 2;
    std::string zero = good;
    zero[4] = 0;
    // In the hand-made events, a repeat count comes first and then, if frames remain, one frame's
    // change bits. "\x02" for 5 frames covers two and runs out; "\x03" for 2 frames repeats too
    // often. "\x00\x01" repeats nothing and takes one value from the deltas, so a second delta is
    // left over. handmade(0, "") has 10 fixed bytes and two one-byte varints, so its first 12 stop
    // just short of the stream.
    const Damage cases[] = {
        {"cut inside the magic number", cut(2), {"truncated", "magic number"}},
        {"cut before the version", cut(4), {"truncated", "version"}},
        {"cut inside the header", cut(12), {"truncated", "header", "saved key count"}},
        {"cut inside the input stream", cut(good.size() - 40), {"truncated", "input stream"}},
        {"cut before the stream's check", cut(good.size() - 2), {"truncated"}},
        {"another file's magic number", "\x89PNG\r\n\x1a\n", {"bad magic number", "89 50 4e 47"}},
        {"a newer version", newer, {"version 2 is newer", "up to 1"}},
        {"version 0", zero, {"version 0"}},
        {"a flipped byte in the stream", flipped, {"corrupt input stream"}},
        {"bytes after the stream", good + "xyz", {"corrupt input stream", "3 bytes after its end"}},
        {"a stream longer than declared", handmade(1, std::string("\x00\x02\x01\x01", 4), 2), {"longer than the 2"}},
        {"a stream shorter than declared", handmade(1, std::string("\x00\x02\x01\x01", 4), 9), {"4 bytes where"}},
        {"no stream at all", handmade(0, "").substr(0, 12), {"truncated", "input stream"}},
        {"more frames than the stream holds", handmade(5, sections({"\x02"})), {"truncated", "input stream's events"}},
        {"more frames than a replay holds", handmade(replay_codec::kMaxFrames + 1, ""), {"frame count", "more than"}},
        {"frames left over", handmade(1, sections({"\x01\x01"})), {"events", "1 bytes after the last frame"}},
        {"values left over",
         handmade(1, sections({std::string("\x00\x01", 2), "\x01\x01"})),
         {"deltas", "1 bytes after the last frame"}},
        {"a section beyond the stream",
         handmade(1, std::string("\x09", 1) + std::string(7, '\0') + "\x01"),
         {"truncated", "input stream's table", "a section"}},
        {"bytes after the sections", handmade(1, sections({"\x01"}) + "zz"), {"2 bytes after the last section"}},
        {"a repeat past the end", handmade(2, sections({"\x03"})), {"repeat count 3 is more than 2"}},
        {"unknown change bits",
         handmade(1, sections({std::string("\x00\x40", 2)})),
         {"frame 0", "unknown change bits"}},
        {"unknown button bits",
         handmade(1, sections({std::string("\x00\x08", 2), "", "", "", "", "", "\x80"})),
         {"buttons", "unknown button bits"}},
        {"a varint of 11 bytes",
         handmade(1, sections({std::string("\x00\x02", 2), "", std::string(10, '\xff') + '\x01'})),
         {"player 1 stick x", "does not fit 64 bits"}},
        {"a stick beyond its range",
         with([](Replay& r) { r.frames[3].input.joystick[1].y = 1.5f; }).to_bytes(),
         {"joystick y 1.5", "between -1"}},
        {"a dt that is not a number", with([](Replay& r) { r.frames[7].dt = std::nanf(""); }).to_bytes(), {"dt nan"}},
        {"a negative dt", with([](Replay& r) { r.frames[7].dt = -0.01f; }).to_bytes(), {"dt -0.01"}},
        {"a key the game does not save",
         with([](Replay& r) { r.progress.emplace_back("gems", 1); }).to_bytes(),
         {"\"gems\" is not one the game saves"}},
        {"a saved key twice",
         with([](Replay& r) { r.progress.emplace_back("coins", 1); }).to_bytes(),
         {"\"coins\" twice"}},
        {"a saved value out of range",
         with([](Replay& r) { r.progress[2].second = 2; }).to_bytes(),
         {"saved soundOnOff 2 is not between 0 and 1"}},
        {"negative coins", with([](Replay& r) { r.progress[0].second = -5; }).to_bytes(), {"saved coins -5"}},
        {"a device setting twice",
         with([](Replay& r) { r.device.emplace_back("runs", 1); }).to_bytes(),
         {"device setting \"runs\" twice"}},
        {"a device setting not a number",
         with([](Replay& r) { r.device[1].second = std::numeric_limits<double>::infinity(); }).to_bytes(),
         {"device setting \"volume\" is not a finite number"}},
        {"a tap too long",
         with([](Replay& r) { r.frames[9].input.taps = {std::string(2000, 'a')}; }).to_bytes(),
         {"tap 2000 is more than 1024"}},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.name);
        // Only ReplayError counts as a refusal. Another exception type would leave the loop, fail
        // the test and keep the later cases from running.
        try {
            Replay::parse(c.bytes, "shared/friend.rbr");
            ADD_FAILURE() << "read without complaint";
        } catch (const ReplayError& e) {
            const std::string msg = e.what();
            // rfind with position 0 can match only at the start, so this checks the prefix.
            EXPECT_EQ(msg.rfind("shared/friend.rbr: ", 0), 0u) << msg;
            for (const char* part : c.says) EXPECT_NE(msg.find(part), std::string::npos) << msg;
        }
    }
}

}  // namespace
