#include "platform/sdl/synth.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace ragbrawl {

namespace synth {
namespace {

constexpr float kTwoPi = 6.28318530717958647692f;

// Small deterministic noise source (xorshift32); each clip seeds its own.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : state_(seed ? seed : 0x9e3779b9u) {}
    float next() {  // -1..1
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<float>(state_) / 2147483648.0f - 1.0f;
    }
    float uniform(float lo, float hi) { return lo + (hi - lo) * (next() * 0.5f + 0.5f); }

private:
    std::uint32_t state_;
};

// One-pole low-pass; high-pass is the input minus it.
class OnePole {
public:
    OnePole(float cutoff_hz, float rate) : k_(1.0f - std::exp(-kTwoPi * cutoff_hz / rate)) {}
    float low(float x) { return y_ += k_ * (x - y_); }
    float high(float x) { return x - low(x); }

private:
    float k_;
    float y_ = 0;
};

// State-variable band-pass with a settable centre frequency.
class BandPass {
public:
    BandPass(float rate, float q) : rate_(rate), damping_(1.0f / q) {}
    float process(float x, float centre_hz) {
        const float f = 2.0f * std::sin(kTwoPi * 0.5f * std::min(centre_hz, rate_ * 0.2f) / rate_);
        low_ += f * band_;
        const float high = x - low_ - damping_ * band_;
        band_ += f * high;
        return band_;
    }

private:
    float rate_, damping_;
    float low_ = 0, band_ = 0;
};

using Buffer = std::vector<float>;

Buffer buffer(float seconds, float rate) { return Buffer(static_cast<std::size_t>(seconds * rate), 0.0f); }

float decay(float t, float tau) { return std::exp(-t / tau); }

// Rises over `attack` seconds so even "instant" sounds start without a click.
float attack(float t, float seconds) { return t >= seconds ? 1.0f : t / seconds; }

// Scales to `peak` and fades the last few milliseconds to silence.
void finish(Buffer& b, float rate, float peak) {
    float max = 0;
    for (float s : b) max = std::max(max, std::fabs(s));
    if (max > 0)
        for (float& s : b) s *= peak / max;
    const std::size_t fade = std::min(b.size(), static_cast<std::size_t>(0.004f * rate));
    for (std::size_t i = 0; i < fade; ++i) b[b.size() - 1 - i] *= static_cast<float>(i) / fade;
}

// Sine whose pitch glides from f0 down to f1 with time constant `glide`.
void add_thump(Buffer& b, float rate, float f0, float f1, float glide, float tau, float gain) {
    float phase = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float t = i / rate;
        const float f = f1 + (f0 - f1) * decay(t, glide);
        phase += kTwoPi * f / rate;
        b[i] += gain * std::sin(phase) * decay(t, tau) * attack(t, 0.001f);
    }
}

Buffer hit(int variant, float rate) {
    struct Params {
        float f0, f1, tau, noise_tau, cutoff, length;
        std::uint32_t seed;
    };
    static constexpr std::array<Params, 3> kHits{{{150, 48, 0.090f, 0.018f, 3500, 0.26f, 11},
                                                  {115, 40, 0.120f, 0.026f, 1900, 0.32f, 23},
                                                  {185, 58, 0.070f, 0.012f, 5200, 0.22f, 37}}};
    const Params& p = kHits[static_cast<std::size_t>(variant)];
    Buffer b = buffer(p.length, rate);
    add_thump(b, rate, p.f0, p.f1, 0.03f, p.tau, 0.9f);
    Noise noise(p.seed);
    OnePole lp(p.cutoff, rate);
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float t = i / rate;
        b[i] += 0.7f * lp.low(noise.next()) * decay(t, p.noise_tau) * attack(t, 0.0008f) * 2.0f;
    }
    for (float& s : b) s = std::tanh(1.6f * s);  // soft saturation for punch
    finish(b, rate, 0.9f);
    return b;
}

Buffer crack(int variant, float rate) {
    const std::uint32_t seed = variant == 0 ? 101u : 202u;
    const float centre = variant == 0 ? 2600.0f : 1700.0f;
    Buffer b = buffer(variant == 0 ? 0.34f : 0.42f, rate);
    Noise noise(seed);
    BandPass band(rate, 1.2f);
    OnePole hp(900, rate);
    // The main crack: a sharp band of noise, coarsely quantised so it sounds crunchy.
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float t = i / rate;
        float s = band.process(noise.next(), centre) * 3.0f * decay(t, 0.028f) * attack(t, 0.0005f);
        s = std::round(s * 12.0f) / 12.0f;
        b[i] += s;
    }
    // Splinters: short bursts scattered after it.
    Noise timing(seed * 7);
    const int splinters = variant == 0 ? 7 : 10;
    for (int k = 0; k < splinters; ++k) {
        const float start = timing.uniform(0.015f, 0.16f);
        const float len = timing.uniform(0.003f, 0.009f);
        const float gain = timing.uniform(0.25f, 0.6f) * (1.0f - start * 3.0f);
        const auto first = static_cast<std::size_t>(start * rate);
        for (std::size_t i = first; i < b.size() && i < first + static_cast<std::size_t>(len * rate); ++i) {
            const float u = (i - first) / (len * rate);
            b[i] += gain * hp.high(noise.next()) * std::sin(3.14159265f * u);
        }
    }
    add_thump(b, rate, 120, 60, 0.02f, 0.06f, 0.5f);
    finish(b, rate, 0.9f);
    return b;
}

Buffer clang(int variant, float rate) {
    // Inharmonic partials of a struck bar, each decaying fast, the high ones faster.
    const float f0 = variant == 0 ? 520.0f : 690.0f;
    static constexpr std::array<float, 4> kRatio{1.0f, 2.756f, 5.404f, 8.933f};
    static constexpr std::array<float, 4> kGain{1.0f, 0.6f, 0.38f, 0.22f};
    static constexpr std::array<float, 4> kTau{0.30f, 0.16f, 0.09f, 0.05f};
    Buffer b = buffer(0.6f, rate);
    for (std::size_t p = 0; p < kRatio.size(); ++p) {
        for (int detune = 0; detune < 2; ++detune) {  // a slightly detuned twin makes it shimmer
            const float f = f0 * kRatio[p] * (detune ? 1.004f : 1.0f);
            if (f >= rate * 0.45f) continue;
            for (std::size_t i = 0; i < b.size(); ++i) {
                const float t = i / rate;
                b[i] += 0.5f * kGain[p] * std::sin(kTwoPi * f * t) * decay(t, kTau[p]) * attack(t, 0.0005f);
            }
        }
    }
    Noise noise(variant == 0 ? 303u : 404u);
    OnePole hp(3000, rate);
    for (std::size_t i = 0; i < b.size() && i < static_cast<std::size_t>(0.004f * rate); ++i)
        b[i] += 0.8f * hp.high(noise.next()) * decay(i / rate, 0.001f);
    finish(b, rate, 0.85f);
    return b;
}

Buffer falling_tone(float rate) {
    const float length = 1.0f;
    Buffer b = buffer(length, rate);
    float phase = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float t = i / rate;
        const float f = 520.0f * std::pow(70.0f / 520.0f, t / length) * (1.0f + 0.03f * std::sin(kTwoPi * 6.0f * t));
        phase += kTwoPi * f / rate;
        const float env = attack(t, 0.01f) * (1.0f - t / length);
        b[i] = env * (std::sin(phase) + 0.3f * std::sin(3 * phase) + 0.12f * std::sin(5 * phase));
    }
    finish(b, rate, 0.8f);
    return b;
}

Buffer chime(float rate) {
    Buffer b = buffer(0.55f, rate);
    auto note = [&](float start, float f, float tau, float gain) {
        for (auto i = static_cast<std::size_t>(start * rate); i < b.size(); ++i) {
            const float t = i / rate - start;
            const float env = gain * decay(t, tau) * attack(t, 0.002f);
            b[i] += env * (std::sin(kTwoPi * f * t) + 0.25f * std::sin(kTwoPi * 2 * f * t) +
                           0.1f * std::sin(kTwoPi * 3 * f * t));
        }
    };
    note(0.0f, 987.77f, 0.05f, 0.8f);    // B5, short
    note(0.075f, 1318.5f, 0.16f, 1.0f);  // E6, rings on
    finish(b, rate, 0.8f);
    return b;
}

Buffer click(float rate) {
    Buffer b = buffer(0.05f, rate);
    Noise noise(505);
    OnePole lp(2500, rate);
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float t = i / rate;
        b[i] = std::sin(kTwoPi * 1800.0f * t) * decay(t, 0.006f) * attack(t, 0.0005f) +
               0.5f * lp.low(noise.next()) * decay(t, 0.003f);
    }
    finish(b, rate, 0.45f);
    return b;
}

Buffer whoosh(float rate) {
    const float length = 0.42f;
    Buffer b = buffer(length, rate);
    Noise noise(606);
    BandPass band(rate, 2.5f);
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float u = (i / rate) / length;  // 0..1
        const float centre = 400.0f + 1500.0f * std::sin(3.14159265f * std::min(u * 1.2f, 1.0f));
        const float env = std::pow(std::sin(3.14159265f * u), 2.0f);
        b[i] = band.process(noise.next(), centre) * env;
    }
    finish(b, rate, 0.7f);
    return b;
}

// A hit the player deals: a bright, tight smack that reads as success over the fight.
Buffer hit_dealt(int variant, float rate) {
    const float f0 = variant == 0 ? 240.0f : 280.0f;
    Buffer b = buffer(variant == 0 ? 0.20f : 0.18f, rate);
    add_thump(b, rate, f0, 80, 0.02f, 0.05f, 0.8f);
    Noise noise(variant == 0 ? 707u : 808u);
    OnePole hp(1800, rate);
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float t = i / rate;
        b[i] += 1.1f * hp.high(noise.next()) * decay(t, 0.010f) * attack(t, 0.0004f);
    }
    for (float& s : b) s = std::tanh(2.0f * s);
    finish(b, rate, 0.9f);
    return b;
}

// A hit the player takes: low, dull and longer, with a falling groan under it, so it is told
// apart from a hit dealt without looking.
Buffer hit_taken(int variant, float rate) {
    const float f0 = variant == 0 ? 95.0f : 80.0f;
    Buffer b = buffer(0.42f, rate);
    add_thump(b, rate, f0, 32, 0.06f, 0.16f, 1.0f);
    Noise noise(variant == 0 ? 909u : 1010u);
    OnePole lp(700, rate);
    float phase = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float t = i / rate;
        b[i] += 1.4f * lp.low(noise.next()) * decay(t, 0.05f) * attack(t, 0.002f);
        phase += kTwoPi * (190.0f - 90.0f * std::min(t / 0.3f, 1.0f)) / rate;
        b[i] += 0.25f * std::sin(phase) * decay(t, 0.12f) * attack(t, 0.02f);
    }
    for (float& s : b) s = std::tanh(1.4f * s);
    finish(b, rate, 0.9f);
    return b;
}

// Adds a plucked-bell note: a few harmonics decaying at `tau`, from `start` seconds.
void add_note(Buffer& b, float rate, float start, float f, float tau, float gain) {
    const std::size_t last = std::min(b.size(), static_cast<std::size_t>((start + 8 * tau) * rate));  // e^-8 left
    for (auto i = static_cast<std::size_t>(start * rate); i < last; ++i) {
        const float t = i / rate - start;
        const float env = gain * decay(t, tau) * attack(t, 0.003f);
        b[i] += env *
                (std::sin(kTwoPi * f * t) + 0.4f * std::sin(kTwoPi * 2 * f * t) + 0.15f * std::sin(kTwoPi * 3 * f * t));
    }
}

// The K.O.: a rising major arpeggio over a punch.
Buffer ko_sting(float rate) {
    Buffer b = buffer(1.1f, rate);
    add_thump(b, rate, 160, 50, 0.03f, 0.08f, 0.9f);
    add_note(b, rate, 0.00f, 523.25f, 0.10f, 0.6f);  // C5
    add_note(b, rate, 0.07f, 659.26f, 0.10f, 0.6f);  // E5
    add_note(b, rate, 0.14f, 783.99f, 0.12f, 0.7f);  // G5
    add_note(b, rate, 0.21f, 1046.5f, 0.30f, 0.9f);  // C6, rings on
    finish(b, rate, 0.85f);
    return b;
}

// The end of a run: three slow falling notes of a minor chord, the last one long.
Buffer game_over_sting(float rate) {
    Buffer b = buffer(1.45f, rate);
    add_note(b, rate, 0.00f, 392.00f, 0.22f, 0.8f);  // G4
    add_note(b, rate, 0.26f, 311.13f, 0.22f, 0.8f);  // Eb4
    add_note(b, rate, 0.52f, 261.63f, 0.45f, 1.0f);  // C4
    add_note(b, rate, 0.52f, 130.81f, 0.45f, 0.6f);  // C3 under it
    finish(b, rate, 0.8f);
    return b;
}

// Lub-dub: two soft low thumps, the second a little weaker.
Buffer heartbeat(float rate) {
    Buffer b = buffer(0.5f, rate);
    add_thump(b, rate, 70, 38, 0.03f, 0.06f, 1.0f);
    Buffer dub = buffer(0.5f - 0.17f, rate);
    add_thump(dub, rate, 62, 36, 0.03f, 0.07f, 0.75f);
    const auto at = static_cast<std::size_t>(0.17f * rate);
    for (std::size_t i = 0; i < dub.size() && at + i < b.size(); ++i) b[at + i] += dub[i];
    OnePole lp(220, rate);
    for (float& s : b) s = lp.low(s);
    finish(b, rate, 0.8f);
    return b;
}

// One bar of the fight's music loop: two beats at 100 beats a minute (1.2 s) of a soft pad
// chord over a pulsing bass, with a tail that the next bar overlaps. The bars are played one
// after another on real time, so a frame's jitter at a seam falls inside the overlap.
inline constexpr float kMusicBarSeconds = 1.2f;

Buffer music_bar(int bar, float rate) {
    // Am, Am, F, F, C, C, E, E: root-position triads and their bass, in Hz.
    struct Chord {
        std::array<float, 3> notes;
        float bass;
    };
    static constexpr std::array<Chord, 4> kChords{{{{220.00f, 261.63f, 329.63f}, 55.00f},
                                                   {{174.61f, 220.00f, 261.63f}, 43.65f},
                                                   {{196.00f, 261.63f, 329.63f}, 65.41f},
                                                   {{207.65f, 246.94f, 329.63f}, 41.20f}}};
    const Chord& chord = kChords[static_cast<std::size_t>(bar / 2)];
    const bool second = bar % 2 == 1;
    const float tail = 0.25f;
    Buffer b = buffer(kMusicBarSeconds + tail, rate);
    OnePole pad_lp(1200, rate);
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float t = i / rate;
        // Fades in over the overlap and out over the tail, so two bars sum to a steady level.
        const float env = std::min({1.0f, t / tail, (kMusicBarSeconds + tail - t) / tail});
        float pad = 0;
        for (float f : chord.notes)
            for (float detune : {0.997f, 1.003f}) {
                const float cycles = f * detune * t;
                pad += 2.0f * (cycles - std::floor(cycles)) - 1.0f;  // a saw
            }
        b[i] = 0.10f * pad_lp.low(pad) * env;
    }
    // Bass on every eighth note, an octave up on the off-beats of the second bar.
    const float eighth = kMusicBarSeconds / 4;
    for (int k = 0; k < 4; ++k) {
        const float f = chord.bass * (second && k % 2 == 1 ? 2.0f : 1.0f);
        const auto first = static_cast<std::size_t>(static_cast<float>(k) * eighth * rate);
        const std::size_t last = std::min(b.size(), first + static_cast<std::size_t>(0.6f * rate));  // 1/1000 left
        for (std::size_t i = first; i < last; ++i) {
            const float t = i / rate - static_cast<float>(k) * eighth;
            b[i] += 0.5f * std::sin(kTwoPi * f * t) * decay(t, 0.09f) * attack(t, 0.004f);
        }
    }
    // A soft tick on each beat keeps the pulse.
    Noise noise(1111u + static_cast<std::uint32_t>(bar));
    OnePole hp(6000, rate);
    for (int beat = 0; beat < 2; ++beat) {
        const auto first = static_cast<std::size_t>(static_cast<float>(beat) * kMusicBarSeconds / 2 * rate);
        for (std::size_t i = first; i < b.size() && i < first + static_cast<std::size_t>(0.04f * rate); ++i)
            b[i] += 0.12f * hp.high(noise.next()) *
                    decay(i / rate - static_cast<float>(beat) * kMusicBarSeconds / 2, 0.008f);
    }
    finish(b, rate, 0.5f);
    return b;
}

struct Recipe {
    std::string_view name;
    Buffer (*make)(float rate);
};

constexpr Recipe kRecipes[] = {
    {"hit_0", [](float r) { return hit(0, r); }},
    {"hit_1", [](float r) { return hit(1, r); }},
    {"hit_2", [](float r) { return hit(2, r); }},
    {"break_0", [](float r) { return crack(0, r); }},
    {"break_1", [](float r) { return crack(1, r); }},
    {"block_0", [](float r) { return clang(0, r); }},
    {"block_1", [](float r) { return clang(1, r); }},
    {"death_0", falling_tone},
    {"coin_0", chime},
    {"tap_0", click},
    {"whoosh_0", whoosh},
    {"hit_dealt_0", [](float r) { return hit_dealt(0, r); }},
    {"hit_dealt_1", [](float r) { return hit_dealt(1, r); }},
    {"hit_taken_0", [](float r) { return hit_taken(0, r); }},
    {"hit_taken_1", [](float r) { return hit_taken(1, r); }},
    {"ko_sting_0", ko_sting},
    {"game_over_sting_0", game_over_sting},
    {"heartbeat_0", heartbeat},
    {"music_0", [](float r) { return music_bar(0, r); }},
    {"music_1", [](float r) { return music_bar(1, r); }},
    {"music_2", [](float r) { return music_bar(2, r); }},
    {"music_3", [](float r) { return music_bar(3, r); }},
    {"music_4", [](float r) { return music_bar(4, r); }},
    {"music_5", [](float r) { return music_bar(5, r); }},
    {"music_6", [](float r) { return music_bar(6, r); }},
    {"music_7", [](float r) { return music_bar(7, r); }},
};

constexpr auto kNames = [] {
    std::array<std::string_view, std::size(kRecipes)> names{};
    for (std::size_t i = 0; i < names.size(); ++i) names[i] = kRecipes[i].name;
    return names;
}();

}  // namespace

std::span<const std::string_view> clip_names() { return kNames; }

std::vector<std::int16_t> make_clip(std::string_view name, int sample_rate) {
    if (sample_rate < 8000 || sample_rate > 192000) return {};
    for (const auto& r : kRecipes) {
        if (r.name != name) continue;
        const Buffer b = r.make(static_cast<float>(sample_rate));
        std::vector<std::int16_t> out(b.size());
        for (std::size_t i = 0; i < b.size(); ++i)
            out[i] = static_cast<std::int16_t>(std::lround(std::clamp(b[i], -1.0f, 1.0f) * 32767.0f));
        return out;
    }
    return {};
}

std::vector<std::uint8_t> to_wav(std::span<const std::int16_t> samples, int sample_rate) {
    const auto data_bytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::vector<std::uint8_t> out(44 + static_cast<std::size_t>(data_bytes));
    std::size_t at = 0;
    auto text = [&](const char(&s)[5]) {
        for (int i = 0; i < 4; ++i) out[at++] = static_cast<std::uint8_t>(s[i]);
    };
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out[at++] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    auto u16 = [&](std::uint16_t v) {
        out[at++] = static_cast<std::uint8_t>(v);
        out[at++] = static_cast<std::uint8_t>(v >> 8);
    };
    text("RIFF");
    u32(36 + data_bytes);
    text("WAVE");
    text("fmt ");
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(static_cast<std::uint32_t>(sample_rate));
    u32(static_cast<std::uint32_t>(sample_rate) * 2);
    u16(2);   // bytes per frame
    u16(16);  // bits per sample
    text("data");
    u32(data_bytes);
    for (std::int16_t s : samples) u16(static_cast<std::uint16_t>(s));
    return out;
}

}  // namespace synth

}  // namespace ragbrawl
