/*
 * Turns a Replay into the bytes of a compact file and back, through encode and decode. encode
 * writes a header in plain bytes, lets encode_inputs sort the frames' changes into separate
 * sections, and deflates those sections as the rest of the file. decode walks the header with a
 * Reader, inflates the rest in inflate_inputs and rebuilds the frames in decode_inputs. Both
 * directions start from the same frame and the same float predictions and update them in the same
 * order, so a change to one side has to be made to the other. Damaged input ends in a ReplayError
 * that names the source and the place.
 */
#include "main/replay_codec.hpp"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/core/float_bits.hpp"
#include "platform/core/json_values.hpp"
#include "run/saved_keys.hpp"

namespace ragbrawl::replay_codec {

namespace {

// What changed from the frame before; a frame with none of these (and no taps) is a repeat.
enum Change : unsigned { kDt = 1, kStick0 = 2, kStick1 = 4, kButtons = 8, kTaps = 16, kAllChanges = 31 };
// These bits are stored in the file, so renumbering them would change what a saved replay means.
// kFire0 and kFire1 are the two entries of fire1_held, while kFire2 is the separate fire2_down.
enum Button : unsigned {
    kFire0 = 1,
    kFire1 = 2,
    kSpace = 4,
    kEscape = 8,
    kFire2 = 16,
    kFocusPause = 32,
    kAllButtons = 63
};

// The frame every run starts from, so a first frame like it costs nothing.
ReplayFrame start_frame() {
    ReplayFrame f;
    // The reader starts from this value too: with another one here, a replay whose first frames
    // leave dt unchanged would decode to a different delta.
    f.dt = 1.0f / 60.0f;
    return f;
}

// Packs the held flags into one byte. For example, fire1_held[0] with escape_down gives 1 | 8 = 9.
unsigned buttons_of(const ReplayFrame& f) {
    return (f.input.fire1_held[0] ? kFire0 : 0u) | (f.input.fire1_held[1] ? kFire1 : 0u) |
           (f.input.space_down ? kSpace : 0u) | (f.input.escape_down ? kEscape : 0u) |
           (f.input.fire2_down ? kFire2 : 0u) | (f.focus_pause ? kFocusPause : 0u);
}

// Compares floats by bit pattern, so 0.0 and -0.0 count as a change and a repeated NaN does not.
// Taps are not compared with the frame before: having some sets the bit, since a tap belongs to
// one frame. A new dt together with a tap gives 1 | 16 = 17.
unsigned changes(const ReplayFrame& prev, const ReplayFrame& f) {
    const auto bits = float_bits;
    const auto stick_changed = [&](std::size_t p) {
        return bits(prev.input.joystick[p].x) != bits(f.input.joystick[p].x) ||
               bits(prev.input.joystick[p].y) != bits(f.input.joystick[p].y);
    };
    return (bits(prev.dt) != bits(f.dt) ? kDt : 0u) | (stick_changed(0) ? kStick0 : 0u) |
           (stick_changed(1) ? kStick1 : 0u) | (buttons_of(prev) != buttons_of(f) ? kButtons : 0u) |
           (f.input.taps.empty() ? 0u : kTaps);
}

// -- writing

void put_varint(std::string& out, std::uint64_t v) {
    // Seven bits go out at a time, lowest first, with the high bit set while more follow. 300
    // becomes the bytes AC 02, and 0 is still one byte.
    while (v >= 0x80) {
        out.push_back(static_cast<char>((v & 0x7f) | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<char>(v));
}

// Folds the sign into the lowest bit, so that small differences of either sign make short varints:
// 0, -1, 1, -2 become 0, 1, 2, 3. The cast comes before the left shift, which keeps the shift
// unsigned.
std::uint64_t zigzag(std::int64_t v) {
    return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63);
}

// The low bit selects the sign: 5 gives 2 ^ -1 = -3.
std::int64_t unzigzag(std::uint64_t v) { return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1); }

void put_string(std::string& out, std::string_view s) {
    put_varint(out, s.size());
    out.append(s);
}

// The input stream is in sections, so that deflate finds like next to like: the events (runs of
// unchanged frames, and what changed in the frame after), then the values of each kind in frame
// order. The table before them gives each section's size.
enum Section : std::size_t {
    // The order is part of the format, and the code does arithmetic on it. The two sticks' four
    // sections must stay adjacent, x before y, because player p's x is found at kStick0X + 2 * p.
    // The float sections come before kButtonBytes, which therefore also serves as the size of the
    // Track arrays.
    kEvents,
    kDts,
    kStick0X,
    kStick0Y,
    kStick1X,
    kStick1Y,
    kButtonBytes,
    kTapNames,
    kSections
};
// Indexed by Section, so the two lists must keep the same order.
constexpr const char* kSectionNames[kSections] = {"input stream's events",           "input stream's deltas",
                                                  "input stream's player 1 stick x", "input stream's player 1 stick y",
                                                  "input stream's player 2 stick x", "input stream's player 2 stick y",
                                                  "input stream's buttons",          "input stream's taps"};

// Floats are kept bit for bit (a rounded stick would steer another fight), as the difference of
// their bit pattern from a prediction: the last value for deltas, the last value moved on by
// its last change for sticks, which sweep smoothly under a finger.
struct Track {
    // Holds 32-bit patterns in 64-bit integers, so that 2 * last - before neither wraps nor loses
    // its sign.
    std::int64_t last = 0, before = 0;
    bool linear = false;
    // With before = 100 and last = 110, a linear track predicts 120 and a plain one 110; an actual
    // 121 is then stored as 1 or as 11.
    std::int64_t predict() const { return linear ? 2 * last - before : last; }
    void take(std::int64_t b) {
        before = last;
        last = b;
    }
};

// Walks the frames once, appending to one string per section, and returns the eight section sizes
// followed by the sections themselves.
std::string encode_inputs(const Replay& r) {
    std::string part[kSections];
    Track track[kButtonBytes];
    for (std::size_t k = kStick0X; k <= kStick1Y; ++k) track[k].linear = true;
    // Primes the track with the starting delta, so the first changed dt is stored as its distance
    // from 1/60 rather than from zero. decode_inputs does the same.
    track[kDts].take(float_bits(start_frame().dt));
    track[kDts].take(float_bits(start_frame().dt));
    const auto put_float = [&](std::size_t k, float v) {
        const std::int64_t b = float_bits(v);
        // The prediction must be read before take moves the track on; Reader::float_value keeps
        // this order as well.
        put_varint(part[k], zigzag(b - track[k].predict()));
        track[k].take(b);
    };
    ReplayFrame prev = start_frame();
    std::uint64_t repeats = 0;
    for (const ReplayFrame& f : r.frames) {
        const unsigned mask = changes(prev, f);
        if (mask == 0) {
            // Nothing is written for a repeat yet: the count goes out with the next changed frame,
            // or after the loop.
            ++repeats;
            continue;
        }
        // Written even when it is 0, because the reader expects a count before each change mask.
        // Three unchanged frames and then a button change give the event bytes 3, 8.
        put_varint(part[kEvents], repeats);
        repeats = 0;
        part[kEvents].push_back(static_cast<char>(mask));
        if (mask & kDt) put_float(kDts, f.dt);
        for (std::size_t p = 0; p < 2; ++p)
            if (mask & (p == 0 ? kStick0 : kStick1)) {
                // One bit covers both axes, so a stick that moved along one axis stores both
                // values and advances both tracks.
                put_float(kStick0X + 2 * p, f.input.joystick[p].x);
                put_float(kStick0Y + 2 * p, f.input.joystick[p].y);
            }
        if (mask & kButtons) part[kButtonBytes].push_back(static_cast<char>(buttons_of(f)));
        if (mask & kTaps) {
            put_varint(part[kTapNames], f.input.taps.size());
            for (const std::string& t : f.input.taps) put_string(part[kTapNames], t);
        }
        prev = f;
        prev.input.taps.clear();
    }
    // A closing run has a count but no mask after it. A count of 0 is left out, since the reader
    // stops at the last frame and would report the spare byte as left over.
    if (repeats > 0) put_varint(part[kEvents], repeats);
    std::string out;
    for (const std::string& p : part) put_varint(out, p.size());
    for (const std::string& p : part) out += p;
    return out;
}

// -- reading

std::string shown(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}

// A cursor over bytes it does not own: both the bytes and the source string must outlive it. Reads
// either succeed or throw, and at_ never passes the end, which the length checks below rely on.
class Reader {
public:
    Reader(std::string_view bytes, const std::string& source, const char* part)
        : bytes_(bytes), source_(source), part_(part) {}

    // The position is where reading stopped, usually just past the offending value: a version byte
    // of 0 at offset 4 is reported at byte 5.
    [[noreturn]] void fail(const std::string& what) const {
        throw ReplayError(source_ + ": " + part_ + " at byte " + std::to_string(at_) + ": " + what);
    }
    [[noreturn]] void truncated(const char* wanted) const {
        throw ReplayError(source_ + ": truncated: the " + part_ + " ends at byte " + std::to_string(bytes_.size()) +
                          " where " + wanted + " should follow");
    }
    bool done() const { return at_ == bytes_.size(); }
    std::size_t at() const { return at_; }

    unsigned byte(const char* what) {
        if (done()) truncated(what);
        // The cast keeps bytes from 0x80 up from turning negative where char is signed.
        return static_cast<unsigned char>(bytes_[at_++]);
    }
    std::uint64_t varint(const char* what) {
        std::uint64_t v = 0;
        for (int shift = 0;; shift += 7) {
            const unsigned b = byte(what);
            // The tenth byte has room for a single bit. Refusing anything above 1 also refuses a
            // continuation bit there, so the loop ends after ten bytes at most.
            if (shift == 63 && b > 1) fail(std::string(what) + " does not fit 64 bits");
            v |= static_cast<std::uint64_t>(b & 0x7f) << shift;
            if (!(b & 0x80)) return v;
        }
    }
    // The limit is inclusive and is checked on the full 64 bits, before callers narrow the value
    // or reserve memory by it.
    std::uint64_t count(const char* what, std::uint64_t max) {
        const std::uint64_t v = varint(what);
        if (v > max) fail(std::string(what) + " " + std::to_string(v) + " is more than " + std::to_string(max));
        return v;
    }
    std::string text(const char* what, std::size_t max) {
        const auto n = static_cast<std::size_t>(count(what, max));
        // Subtracting from the size, rather than adding n to at_, leaves nothing to overflow.
        if (bytes_.size() - at_ < n) truncated(what);
        std::string s(bytes_.substr(at_, n));
        at_ += n;
        return s;
    }
    // The inverse of put_float: adds the stored difference to the prediction, then gives the
    // result to the track so that the next prediction matches the writer's. Both bounds are
    // inclusive.
    float float_value(const char* what, Track& track, float lo, float hi) {
        const std::int64_t bits = track.predict() + unzigzag(varint(what));
        if (bits < 0 || bits > static_cast<std::int64_t>(std::numeric_limits<std::uint32_t>::max()))
            fail(std::string(what) + " is not a 32-bit float");
        track.take(bits);
        const float v = bits_float(static_cast<std::uint32_t>(bits));
        if (!(v >= lo && v <= hi))  // NaN fails too
            fail(std::string(what) + " " + shown(v) + " is not between " + shown(lo) + " and " + shown(hi));
        return v;
    }
    // Unlike text, reads no length first and returns a view into the original bytes instead of a
    // copy.
    std::string_view take_bytes(std::size_t n, const char* what) {
        if (bytes_.size() - at_ < n) truncated(what);
        const std::string_view s = bytes_.substr(at_, n);
        at_ += n;
        return s;
    }
    std::string_view rest() const { return bytes_.substr(at_); }

private:
    std::string_view bytes_;
    const std::string& source_;
    const char* part_;
    std::size_t at_ = 0;
};

std::string hex_bytes(std::string_view b) {
    std::string s;
    for (std::size_t i = 0; i < std::min<std::size_t>(b.size(), 4); ++i) {
        // Exactly enough for a space, two digits and the terminator.
        char buf[4];
        std::snprintf(buf, sizeof buf, "%s%02x", i ? " " : "", static_cast<unsigned char>(b[i]));
        s += buf;
    }
    return s;
}

// Returns exactly `expected` bytes or throws. The buffer is allocated at that size up front, so
// the caller has to bound it first, as decode does with kMaxInputBytes.
std::string inflate_inputs(std::string_view deflated, std::uint64_t expected, const std::string& source) {
    const auto corrupt = [&](const std::string& what) {
        return ReplayError(source + ": corrupt input stream: " + what);
    };
    std::string out(static_cast<std::size_t>(expected), '\0');
    z_stream z{};
    if (inflateInit(&z) != Z_OK) throw ReplayError(source + ": cannot start decompressing");
    // Our own buffers; zlib's interface takes them non-const.
    z.next_in =
        reinterpret_cast<Bytef*>(const_cast<char*>(deflated.data()));  // NOLINT(cppcoreguidelines-pro-type-const-cast)
    z.avail_in = static_cast<uInt>(deflated.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    int rc = inflate(&z, Z_FINISH);
    // With the buffer full, one byte more tells a stream that goes on from one that ends right there.
    bool longer = false;
    unsigned char extra = 0;
    // A full buffer alone does not show whether data remains. If only the stream's ending is left,
    // the second call returns Z_STREAM_END and leaves the extra byte unused.
    if (rc == Z_BUF_ERROR && z.avail_out == 0) {
        z.next_out = &extra;
        z.avail_out = 1;
        rc = inflate(&z, Z_FINISH);
        longer = z.avail_out == 0;
    }
    // What the messages need is copied out before inflateEnd releases the stream, and the throws
    // below come after that release.
    const std::uint64_t produced = z.total_out;
    const uInt left = z.avail_in;
    const std::string msg = z.msg ? z.msg : "";
    inflateEnd(&z);
    // Tested first because the extra byte is counted in `produced`, which would otherwise give a
    // misleading size in the next message.
    if (longer) throw corrupt("longer than the " + std::to_string(expected) + " bytes the header says");
    if (rc == Z_STREAM_END) {
        if (produced != expected)
            throw corrupt(std::to_string(produced) + " bytes where the header says " + std::to_string(expected));
        if (left > 0) throw corrupt(std::to_string(left) + " bytes after its end");
        return out;
    }
    // All the input was used without reaching the stream's end, so the file was cut short; other
    // failures count as corruption.
    if (rc == Z_BUF_ERROR && left == 0)
        throw ReplayError(source + ": truncated: the input stream stops after " + std::to_string(produced) + " of " +
                          std::to_string(expected) + " bytes");
    throw corrupt(msg.empty() ? "not a deflate stream" : msg);
}

// Mirrors encode_inputs: cuts the bytes into one Reader per section, then lets the events decide
// which sections each frame reads from. `frames` comes from the header and tells when to stop.
void decode_inputs(std::string_view bytes, std::uint64_t frames, Replay& r, const std::string& source) {
    Reader table(bytes, source, "input stream's table");
    std::size_t sizes[kSections] = {};
    // Each size is limited by the whole here; take_bytes then checks that they fit together.
    for (std::size_t& n : sizes) n = static_cast<std::size_t>(table.count("a section's size", bytes.size()));
    std::vector<Reader> in;
    in.reserve(kSections);
    for (std::size_t k = 0; k < kSections; ++k)
        in.emplace_back(table.take_bytes(sizes[k], "a section"), source, kSectionNames[k]);
    if (!table.done()) table.fail(std::to_string(table.rest().size()) + " bytes after the last section");
    Track track[kButtonBytes];
    for (std::size_t k = kStick0X; k <= kStick1Y; ++k) track[k].linear = true;
    ReplayFrame prev = start_frame();
    track[kDts].take(float_bits(prev.dt));
    track[kDts].take(float_bits(prev.dt));
    Reader& events = in[kEvents];
    r.frames.reserve(static_cast<std::size_t>(frames));
    while (r.frames.size() < frames) {
        // Limited to the frames still missing, so a run cannot go past the header's frame count.
        const std::uint64_t repeats = events.count("repeat count", frames - r.frames.size());
        for (std::uint64_t i = 0; i < repeats; ++i) r.frames.push_back(prev);
        // The closing run has no mask after it. Five frames equal to the starting one are the
        // single event byte 5: five copies are pushed and the loop ends here.
        if (r.frames.size() == frames) break;
        const std::string where = "frame " + std::to_string(r.frames.size());
        const unsigned mask = events.byte("a frame's changes");
        // An unknown bit could stand for a value that this reader would not know to consume, so
        // the frame is refused.
        if (mask & ~static_cast<unsigned>(kAllChanges))
            events.fail(where + ": unknown change bits " + std::to_string(mask));
        // Starts as a copy, so whatever the mask leaves out keeps its previous value.
        ReplayFrame f = prev;
        if (mask & kDt) f.dt = in[kDts].float_value("dt", track[kDts], 0, 1);
        for (std::size_t p = 0; p < 2; ++p)
            if (mask & (p == 0 ? kStick0 : kStick1)) {
                // For the second player x is 2 + 2 = 4, which is kStick1X, and y is 5.
                const std::size_t x = kStick0X + 2 * p, y = x + 1;
                f.input.joystick[p].x = in[x].float_value("joystick x", track[x], -1, 1);
                f.input.joystick[p].y = in[y].float_value("joystick y", track[y], -1, 1);
            }
        if (mask & kButtons) {
            const unsigned b = in[kButtonBytes].byte("buttons");
            if (b & ~static_cast<unsigned>(kAllButtons))
                in[kButtonBytes].fail(where + ": unknown button bits " + std::to_string(b));
            // The byte holds the complete button state, not a difference, so all six flags are set
            // from it.
            f.input.fire1_held = {(b & kFire0) != 0, (b & kFire1) != 0};
            f.input.space_down = (b & kSpace) != 0;
            f.input.escape_down = (b & kEscape) != 0;
            f.input.fire2_down = (b & kFire2) != 0;
            f.focus_pause = (b & kFocusPause) != 0;
        }
        if (mask & kTaps) {
            Reader& taps = in[kTapNames];
            const auto n = taps.count("tap count", kMaxTaps);
            for (std::uint64_t t = 0; t < n; ++t) f.input.taps.push_back(taps.text("tap", kMaxTapBytes));
        }
        // The copy must come before the move on the next line, which leaves f without its
        // contents.
        r.frames.push_back(f);
        prev = std::move(f);
        // Repeats are copies of prev, so without this a tap would happen again in each unchanged
        // frame that follows.
        prev.input.taps.clear();
    }
    // Leftover bytes mean that the events and the values do not belong together.
    for (const Reader& section : in)
        if (!section.done()) section.fail(std::to_string(section.rest().size()) + " bytes after the last frame");
}

}  // namespace

std::string encode(const Replay& r) {
    if (r.frames.size() > kMaxFrames)
        throw ReplayError("the run has " + std::to_string(r.frames.size()) + " frames, more than a replay holds (" +
                          std::to_string(kMaxFrames) + ")");
    // From here on the fields must be written in the order decode reads them, as nothing in the
    // file labels them.
    std::string out(reinterpret_cast<const char*>(kMagic), sizeof kMagic);
    out.push_back(static_cast<char>(kVersion));
    put_varint(out, r.seed);
    put_string(out, r.scene);
    put_varint(out, r.progress.size());
    for (const auto& [key, value] : r.progress) {
        put_string(out, key);
        // Zigzag keeps small negative values short too.
        put_varint(out, zigzag(value));
    }
    put_varint(out, r.device.size());
    for (const auto& [key, value] : r.device) {
        put_string(out, key);
        std::uint64_t b = 0;
        // The double's bits are kept unchanged and written lowest byte first by shifting, so the
        // file does not depend on the machine's byte order.
        std::memcpy(&b, &value, sizeof b);
        for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((b >> (8 * i)) & 0xff));
    }
    put_varint(out, r.frames.size());
    const std::string inputs = encode_inputs(r);
    // The size before compression, by which inflate_inputs allocates its buffer. The compressed
    // size is not stored: the stream runs to the end of the file.
    put_varint(out, inputs.size());
    // The worst-case size. compress2 replaces it with the actual length, and only that many bytes
    // are appended below.
    uLongf size = compressBound(static_cast<uLong>(inputs.size()));
    std::string deflated(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(deflated.data()), &size, reinterpret_cast<const Bytef*>(inputs.data()),
                  static_cast<uLong>(inputs.size()), Z_BEST_COMPRESSION) != Z_OK)
        throw ReplayError("cannot compress the replay's inputs");
    out.append(deflated, 0, size);
    return out;
}

Replay decode(std::string_view bytes, const std::string& source) {
    Reader in(bytes, source, "header");
    // Compared byte by byte, so a file that ends inside a correct magic number is reported as
    // truncated, and one that differs as not a replay.
    for (const unsigned char m : kMagic)
        if (in.byte("the magic number") != m)
            throw ReplayError(source + ": not a replay: bad magic number (it starts with " + hex_bytes(bytes) +
                              "; a replay starts with " +
                              hex_bytes(std::string_view(reinterpret_cast<const char*>(kMagic), sizeof kMagic)) +
                              " or is a JSON replay)");
    // Checked before the remaining fields, because a newer version may lay them out differently.
    const unsigned version = in.byte("the version");
    if (static_cast<int>(version) > kVersion)
        throw ReplayError(source + ": version " + std::to_string(version) + " is newer than this game reads (up to " +
                          std::to_string(kVersion) + "): a newer build recorded it");
    if (version == 0) in.fail("version 0 does not exist");
    Replay r;
    r.seed = static_cast<std::uint32_t>(in.count("seed", std::numeric_limits<std::uint32_t>::max()));
    r.scene = in.text("scene name", kMaxSceneBytes);
    const auto entries = in.count("saved key count", kSavedKeys.size());
    for (std::uint64_t i = 0; i < entries; ++i) {
        std::string key = in.text("saved key", kMaxKeyBytes);
        const auto range =
            std::find_if(kSavedKeys.begin(), kSavedKeys.end(), [&](const PrefRange& k) { return key == k.key; });
        if (range == kSavedKeys.end()) in.fail("saved key " + in_quotes(key) + " is not one the game saves");
        // Together with the lookup above, this makes each saved key appear at most once in the
        // progress.
        if (std::any_of(r.progress.begin(), r.progress.end(), [&](const auto& e) { return e.first == key; }))
            in.fail("saved key " + in_quotes(key) + " twice");
        const std::int64_t value = unzigzag(in.varint("saved value"));
        // Checked on the 64-bit value, before the cast to 32 bits could change it.
        if (!range->holds(value))
            in.fail("saved " + key + " " + std::to_string(value) + " is not between " + std::to_string(range->min) +
                    " and " + std::to_string(range->max));
        r.progress.emplace_back(std::move(key), static_cast<std::int32_t>(value));
    }
    // Setting names are not compared with a list, unlike saved keys: only their length, duplicates
    // and the value's finiteness are checked.
    const auto settings = in.count("device setting count", kMaxDeviceSettings);
    for (std::uint64_t i = 0; i < settings; ++i) {
        std::string key = in.text("device setting", kMaxKeyBytes);
        if (std::any_of(r.device.begin(), r.device.end(), [&](const auto& e) { return e.first == key; }))
            in.fail("device setting " + in_quotes(key) + " twice");
        std::uint64_t b = 0;
        for (int k = 0; k < 8; ++k) b |= static_cast<std::uint64_t>(in.byte("a device setting's value")) << (8 * k);
        double value = 0;
        std::memcpy(&value, &b, sizeof value);
        if (!std::isfinite(value)) in.fail("device setting " + in_quotes(key) + " is not a finite number");
        r.device.emplace_back(std::move(key), value);
    }
    const std::uint64_t frames = in.count("frame count", kMaxFrames);
    const std::uint64_t input_bytes = in.count("input stream size", kMaxInputBytes);
    // The inflated string is a temporary that lives until decode_inputs returns, long enough for
    // the Readers that view it; the frames keep their own copies of the taps.
    decode_inputs(inflate_inputs(in.rest(), input_bytes, source), frames, r, source);
    return r;
}

}  // namespace ragbrawl::replay_codec
