// The SDL backend without a display: offscreen painting checked pixel by pixel, synthesised
// sounds, the mixer on SDL's disk driver, and event mapping fed with made-up SDL events.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdl/lru_cache.hpp"
#include "platform/sdl/sdl_audio.hpp"
#include "platform/sdl/sdl_input.hpp"
#include "platform/sdl/sdl_offscreen.hpp"
#include "platform/sdl/synth.hpp"

using namespace ragbrawl;

namespace fs = std::filesystem;

namespace {

// A fresh directory under the system temp dir, removed with everything in it.
class TempDir {
public:
    TempDir() {
        static int counter = 0;
        path_ = fs::temp_directory_path() /
                ("ragbrawl_sdl_test_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
        fs::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

struct Rgba {
    int r, g, b, a;
};

// A PNG read back from disk, in RGBA byte order.
class Picture {
public:
    explicit Picture(const fs::path& file) {
        sdl::SurfacePtr loaded(IMG_Load(file.c_str()));
        if (!loaded) return;
        surface_.reset(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    }
    bool ok() const { return surface_ != nullptr; }
    int width() const { return surface_->w; }
    int height() const { return surface_->h; }
    Rgba at(int x, int y) const {
        const auto* p = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }

private:
    sdl::SurfacePtr surface_;
};

bool near(Rgba got, Rgba want, int tolerance = 6) {
    return std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
           std::abs(got.b - want.b) <= tolerance;
}

std::string str(Rgba c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

#define EXPECT_PIXEL(pic, x, y, want) \
    EXPECT_TRUE(near((pic).at(x, y), want)) << "pixel " << (x) << "," << (y) << " is " << str((pic).at(x, y)) << ", want " << str(want)

constexpr int kW = 640, kH = 360;
// View of half height 5 on a 360 px tall target: 36 px per world unit, world origin at the centre.
constexpr float kScale = kH / 10.0f;
constexpr Rgba kBackground{20, 30, 40, 255};
constexpr Rgba kRed{230, 40, 40, 255};
constexpr Rgba kGreen{40, 200, 90, 255};

Color to_color(Rgba c) { return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1}; }

DrawList base_list() {
    DrawList d;
    d.view_center = {0, 0};
    d.view_half_height = 5;
    d.background = to_color(kBackground);
    return d;
}

// Paints `list` offscreen, writes it as PNG and loads the file back.
Picture render(const DrawList& list, const TempDir& dir, const std::string& name = "frame.png") {
    OffscreenVideo video(kW, kH);
    video.present(list);
    std::string error;
    const fs::path file = dir.path() / name;
    EXPECT_TRUE(video.save_png(file.string(), error)) << error;
    return Picture(file);
}

bool fonts_available() {
    OffscreenVideo probe(8, 8);
    return probe.painter().text().available();
}

// Screen position of a world point in the test view.
int sx(float wx) { return static_cast<int>(kW / 2 + wx * kScale); }
int sy(float wy) { return static_cast<int>(kH / 2 - wy * kScale); }

TEST(OffscreenPainting, BoxCircleAndLabelLandWhereTheViewPutsThem) {
    TempDir dir;
    DrawList d = base_list();
    // A 2x2 box turned 45 degrees (a diamond) left of centre, a disc of diameter 2 up right.
    d.sprites.push_back({SpriteShape::Box, "", {-4, 0}, mathx::kPi / 4, {2, 2}, to_color(kRed), 0});
    d.sprites.push_back({SpriteShape::Circle, "", {4, 1}, 0, {2, 2}, to_color(kGreen), 1});
    const ScreenRect label{20, 280, 300, 60};
    d.ui_texts.push_back({"Ragbrawl", label, {255, 255, 255, 255}, 40, TextAlign::Left});
    Picture pic = render(d, dir);
    ASSERT_TRUE(pic.ok()) << IMG_GetError();
    ASSERT_EQ(pic.width(), kW);
    ASSERT_EQ(pic.height(), kH);

    EXPECT_PIXEL(pic, 1, 1, kBackground);
    EXPECT_PIXEL(pic, kW - 2, kH - 2, kBackground);
    EXPECT_PIXEL(pic, sx(-4), sy(0), kRed);
    // The diamond reaches sqrt(2) units along the axes but not into the unrotated corners.
    EXPECT_PIXEL(pic, sx(-4 + 1.25f), sy(0), kRed);
    EXPECT_PIXEL(pic, sx(-4 + 0.85f), sy(0.85f), kBackground);
    // World y is up: the disc at y = +1 is above the screen's middle.
    EXPECT_PIXEL(pic, sx(4), sy(1), kGreen);
    EXPECT_PIXEL(pic, sx(4), sy(1.85f), kGreen);
    EXPECT_PIXEL(pic, sx(4), sy(-1), kBackground);
    EXPECT_PIXEL(pic, sx(4 + 1.2f), sy(1), kBackground);

    if (!fonts_available()) GTEST_SKIP() << "no font found through fontconfig";
    int bright = 0, outside = 0;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const Rgba c = pic.at(x, y);
            if (c.r < 200 || c.g < 200 || c.b < 200) continue;
            const bool in = x >= label.x && x < label.x + label.w && y >= label.y && y < label.y + label.h;
            (in ? bright : outside)++;
        }
    }
    EXPECT_GT(bright, 150) << "label pixels";
    EXPECT_EQ(outside, 0) << "white pixels outside the label rect";
}

struct AlignCase {
    TextAlign align;
    float lo, hi;  // expected horizontal centre of the ink, as a fraction of the rect
};

const char* align_name(TextAlign a) {
    switch (a) {
        case TextAlign::Left: return "left";
        case TextAlign::Center: return "center";
        case TextAlign::Right: return "right";
    }
    return "unknown";
}

void PrintTo(const AlignCase& c, std::ostream* os) { *os << align_name(c.align); }

class TextAlignment : public ::testing::TestWithParam<AlignCase> {};

TEST_P(TextAlignment, InkSitsOnTheRequestedSideAndVerticallyCentred) {
    if (!fonts_available()) GTEST_SKIP() << "no font found through fontconfig";
    TempDir dir;
    DrawList d = base_list();
    const ScreenRect rect{40, 100, 560, 120};
    d.ui_texts.push_back({"Hi", rect, {255, 255, 255, 255}, 36, GetParam().align});
    Picture pic = render(d, dir);
    ASSERT_TRUE(pic.ok());
    double sum_x = 0, sum_y = 0;
    int n = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (pic.at(x, y).r > 128) {
                sum_x += x;
                sum_y += y;
                ++n;
            }
    ASSERT_GT(n, 30);
    const double fx = (sum_x / n - rect.x) / rect.w, fy = (sum_y / n - rect.y) / rect.h;
    EXPECT_GE(fx, GetParam().lo);
    EXPECT_LE(fx, GetParam().hi);
    EXPECT_NEAR(fy, 0.5, 0.12);
}

INSTANTIATE_TEST_SUITE_P(Aligns, TextAlignment,
                         ::testing::Values(AlignCase{TextAlign::Left, 0.0f, 0.1f},
                                           AlignCase{TextAlign::Center, 0.45f, 0.55f},
                                           AlignCase{TextAlign::Right, 0.9f, 1.0f}),
                         [](const auto& info) { return std::string(align_name(info.param.align)); });

TEST(OffscreenPainting, LayersGoSpritesThenUiThenJoystickThenCard) {
    TempDir dir;
    DrawList d = base_list();
    d.sprites.push_back({SpriteShape::Box, "", {0, 0}, 0, {4, 4}, to_color(kRed), 0});
    d.ui_images.push_back({"box", {kW / 2.0f - 10, kH / 2.0f - 10, 20, 20}, {40, 200, 90, 255}});
    d.ui_images.push_back({"circle", {500, 20, 80, 80}, {40, 200, 90, 255}});
    Picture plain = render(d, dir, "plain.png");
    ASSERT_TRUE(plain.ok());
    EXPECT_PIXEL(plain, kW / 2, kH / 2, kGreen);        // UI over the world
    EXPECT_PIXEL(plain, kW / 2 + 30, kH / 2, kRed);     // the box around it
    EXPECT_PIXEL(plain, 540, 60, kGreen);               // circle's centre
    EXPECT_PIXEL(plain, 503, 23, kBackground);          // its rect corner is outside the circle

    d.joystick = {true, {540, 60}, {540, 60}, 60};
    Picture stick = render(d, dir, "stick.png");
    const Rgba knob = stick.at(540, 60);
    EXPECT_GT(knob.r, kGreen.r + 60) << "the translucent white knob lightens what is under it: " << str(knob);

    d.card = {true, "Title", "Body", "Tap to close"};
    Picture card = render(d, dir, "card.png");
    const Rgba dimmed = card.at(kW / 2 + 30, kH / 2);  // under the card's panel
    const Rgba corner = card.at(2, 2);                 // only dimmed
    EXPECT_LT(dimmed.r, kRed.r / 2) << str(dimmed);
    EXPECT_LT(corner.r + corner.g + corner.b, kBackground.r + kBackground.g + kBackground.b) << str(corner);
}

TEST(OffscreenPainting, MissingImageDrawsAMagentaBoxInsteadOfFailing) {
    TempDir dir;
    DrawList d = base_list();
    d.sprites.push_back({SpriteShape::Image, "no/such/image.png", {0, 0}, 0, {2, 2}, {1, 1, 1, 1}, 0});
    d.ui_images.push_back({"no_such_ui_image.png", {10, 10, 40, 40}, {255, 255, 255, 255}});
    OffscreenVideo video(kW, kH);
    video.present(d);
    video.present(d);  // the second frame uses the remembered failure
    std::string error;
    const fs::path file = dir.path() / "missing.png";
    ASSERT_TRUE(video.save_png(file.string(), error)) << error;
    Picture pic(file);
    ASSERT_TRUE(pic.ok());
    EXPECT_PIXEL(pic, kW / 2, kH / 2, (Rgba{255, 0, 255, 255}));
    EXPECT_PIXEL(pic, 30, 30, (Rgba{255, 0, 255, 255}));
}

TEST(OffscreenPainting, ImageSpritesAreLoadedTintedAndFlipped) {
    TempDir dir;
    // A 2x1 image: left half red, right half green.
    sdl::SurfacePtr img(SDL_CreateRGBSurfaceWithFormat(0, 2, 1, 32, SDL_PIXELFORMAT_RGBA32));
    auto* px = static_cast<Uint8*>(img->pixels);
    const Uint8 bytes[8] = {230, 40, 40, 255, 40, 200, 90, 255};
    std::copy(std::begin(bytes), std::end(bytes), px);
    const fs::path file = dir.path() / "two.png";
    ASSERT_EQ(IMG_SavePNG(img.get(), file.c_str()), 0);

    DrawList d = base_list();
    d.sprites.push_back({SpriteShape::Image, file.string(), {-4, 0}, 0, {4, 2}, {1, 1, 1, 1}, 0});
    d.sprites.push_back({SpriteShape::Image, file.string(), {4, 0}, 0, {-4, 2}, {1, 1, 1, 1}, 0});  // mirrored
    Picture pic = render(d, dir);
    ASSERT_TRUE(pic.ok());
    EXPECT_PIXEL(pic, sx(-5), sy(0), kRed);
    EXPECT_PIXEL(pic, sx(-3), sy(0), kGreen);
    EXPECT_PIXEL(pic, sx(3), sy(0), kGreen);
    EXPECT_PIXEL(pic, sx(5), sy(0), kRed);
}

TEST(OffscreenPainting, TrailsTaperFromHeadToTail) {
    TempDir dir;
    DrawList d = base_list();
    DrawTrail t;
    t.points = {{-6, 0}, {0, 0}, {6, 0}};  // head on the left
    t.width = 1.0f;
    t.color = to_color(kGreen);
    d.trails.push_back(t);
    d.particles.push_back({{0, 3}, 0.5f, to_color(kRed)});
    Picture pic = render(d, dir);
    ASSERT_TRUE(pic.ok());
    auto thickness = [&](float wx) {
        int n = 0;
        for (int y = 0; y < kH; ++y)
            if (pic.at(sx(wx), y).g > 120) ++n;
        return n;
    };
    EXPECT_NEAR(thickness(-5.5f), 0.96 * kScale, 4);
    EXPECT_GT(thickness(-3), thickness(3));
    EXPECT_LT(thickness(5.8f), 4);
    EXPECT_PIXEL(pic, sx(0), sy(3), kRed);
}

TEST(OffscreenPainting, UnusableViewDrawsBackgroundAndUiOnly) {
    TempDir dir;
    DrawList d = base_list();
    d.view_half_height = 0;
    d.sprites.push_back({SpriteShape::Box, "", {0, 0}, 0, {100, 100}, to_color(kRed), 0});
    d.sprites.push_back({SpriteShape::Circle, "", {std::nanf(""), 0}, 0, {1, 1}, to_color(kRed), 0});
    d.ui_images.push_back({"box", {0, 0, 20, 20}, {40, 200, 90, 255}});
    Picture pic = render(d, dir);
    ASSERT_TRUE(pic.ok());
    EXPECT_PIXEL(pic, kW / 2, kH / 2, kBackground);
    EXPECT_PIXEL(pic, 10, 10, kGreen);
}

TEST(OffscreenVideoTarget, SavePngReportsProblems) {
    TempDir dir;
    OffscreenVideo video(64, 32);
    EXPECT_EQ(video.width(), 64);
    EXPECT_EQ(video.height(), 32);
    std::string error;
    EXPECT_FALSE(video.save_png((dir.path() / "early.png").string(), error));
    EXPECT_NE(error.find("no frame"), std::string::npos) << error;
    video.present(base_list());
    const std::string bad = (dir.path() / "missing_dir" / "x.png").string();
    EXPECT_FALSE(video.save_png(bad, error));
    EXPECT_NE(error.find(bad), std::string::npos) << error;
    EXPECT_THROW(OffscreenVideo(0, 10), std::invalid_argument);
    EXPECT_THROW(OffscreenVideo(10, 100000), std::invalid_argument);
}

TEST(TextCache, ReusesLabelsAndStaysBounded) {
    OffscreenVideo video(64, 64);
    sdl::RendererPtr renderer(SDL_CreateSoftwareRenderer(video.surface()));
    TextRenderer text(renderer.get(), 4);
    if (!text.available()) GTEST_SKIP() << "no font found through fontconfig";
    const TextTexture* a = text.texture("score", 20, FontFace::Bold);
    ASSERT_NE(a, nullptr);
    const int line_h = a->h;
    EXPECT_EQ(text.texture("score", 20, FontFace::Bold), a);
    EXPECT_EQ(text.cached_textures(), 1u);
    const TextTexture* big = text.texture("score", 40, FontFace::Bold);
    ASSERT_NE(big, nullptr);
    EXPECT_GT(big->h, line_h);
    for (int i = 0; i < 10; ++i) text.texture("label " + std::to_string(i), 20, FontFace::Regular);
    EXPECT_EQ(text.cached_textures(), 4u);
    EXPECT_EQ(text.texture("", 20, FontFace::Bold), nullptr);
    EXPECT_NE(text.texture("two\nlines", 20, FontFace::Mono), nullptr);
    EXPECT_GT(text.texture("two\nlines", 20, FontFace::Mono)->h, line_h * 3 / 2);
}

TEST(TextWithoutFonts, IsSkippedInsteadOfFailing) {
    TempDir dir;
    const fs::path config = dir.path() / "empty-fonts.conf";
    std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
    const char* old = std::getenv("FONTCONFIG_FILE");
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    setenv("FONTCONFIG_FILE", config.c_str(), 1);
    OffscreenVideo video(kW, kH);
    if (saved) setenv("FONTCONFIG_FILE", saved->c_str(), 1);
    else unsetenv("FONTCONFIG_FILE");

    EXPECT_FALSE(video.painter().text().available());
    DrawList d = base_list();
    d.ui_texts.push_back({"Ragbrawl", {0, 0, kW, kH}, {255, 255, 255, 255}, 60, TextAlign::Center});
    d.overlay = "fps 60";
    d.card = {true, "Title", "Body", "Tap"};
    video.present(d);
    std::string error;
    ASSERT_TRUE(video.save_png((dir.path() / "nofont.png").string(), error)) << error;
    Picture pic(dir.path() / "nofont.png");
    ASSERT_TRUE(pic.ok());
    int white = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (pic.at(x, y).r > 230 && pic.at(x, y).g > 230) ++white;
    EXPECT_EQ(white, 0);
}

TEST(LruCacheOrder, EvictsTheLeastRecentlyUsed) {
    LruCache<int, std::string> cache(2);
    cache.put(1, "one");
    cache.put(2, "two");
    ASSERT_NE(cache.find(1), nullptr);  // 2 is now the oldest
    cache.put(3, "three");
    EXPECT_EQ(cache.find(2), nullptr);
    ASSERT_NE(cache.find(1), nullptr);
    EXPECT_EQ(*cache.find(1), "one");
    EXPECT_EQ(*cache.find(3), "three");
    cache.put(3, "drei");
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_EQ(*cache.find(3), "drei");
}

// ---- Synthesised sounds ----

double rms(const std::vector<std::int16_t>& s) {
    double sum = 0;
    for (auto v : s) sum += static_cast<double>(v) * v;
    return s.empty() ? 0 : std::sqrt(sum / s.size());
}

TEST(Synth, EveryClipIsAudibleShortAndUnclipped) {
    ASSERT_GE(synth::clip_names().size(), 11u);
    for (std::string_view name : synth::clip_names()) {
        SCOPED_TRACE(std::string(name));
        const auto s = synth::make_clip(name);
        const double seconds = static_cast<double>(s.size()) / synth::kSampleRate;
        EXPECT_GT(seconds, 0.03);
        EXPECT_LT(seconds, 1.5);
        EXPECT_GT(rms(s), 0.02 * 32767) << "too quiet";
        int peak = 0;
        for (auto v : s) peak = std::max(peak, std::abs(static_cast<int>(v)));
        EXPECT_LT(peak, 32000) << "at or near full scale: clipped";
        EXPECT_GT(peak, 8000);
        EXPECT_LT(std::abs(s.back()), 200) << "ends with a click";
        EXPECT_EQ(s, synth::make_clip(name)) << "not deterministic";
    }
}

TEST(Synth, ClipsDifferFromEachOther) {
    const auto names = synth::clip_names();
    for (std::size_t i = 0; i < names.size(); ++i) {
        for (std::size_t j = i + 1; j < names.size(); ++j) {
            const auto a = synth::make_clip(names[i]), b = synth::make_clip(names[j]);
            const std::size_t n = std::min(a.size(), b.size());
            double diff = 0;
            for (std::size_t k = 0; k < n; ++k) diff += std::abs(a[k] - b[k]);
            EXPECT_TRUE(a.size() != b.size() || diff / n > 500)
                << names[i] << " and " << names[j] << " sound the same";
        }
    }
}

TEST(Synth, NamesAndRatesAreChecked) {
    EXPECT_TRUE(synth::make_clip("no_such_clip").empty());
    EXPECT_TRUE(synth::make_clip("hit_0", 0).empty());
    EXPECT_TRUE(synth::make_clip("hit_0", 10'000'000).empty());
    const auto full = synth::make_clip("death_0", 44100), half = synth::make_clip("death_0", 22050);
    EXPECT_NEAR(static_cast<double>(half.size()) / full.size(), 0.5, 0.01);
}

TEST(Synth, WavWrapperIsReadableBySdl) {
    const auto samples = synth::make_clip("coin_0");
    const auto wav = synth::to_wav(samples, synth::kSampleRate);
    ASSERT_EQ(wav.size(), 44 + samples.size() * 2);
    SDL_AudioSpec wav_format{};
    Uint8* data = nullptr;
    Uint32 length = 0;
    ASSERT_NE(SDL_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1, &wav_format, &data, &length),
              nullptr)
        << SDL_GetError();
    EXPECT_EQ(wav_format.freq, synth::kSampleRate);
    EXPECT_EQ(wav_format.channels, 1);
    EXPECT_EQ(wav_format.format, AUDIO_S16LSB);
    ASSERT_EQ(length, samples.size() * 2);
    std::vector<std::int16_t> back(samples.size());
    std::copy(data, data + length, reinterpret_cast<Uint8*>(back.data()));
    SDL_FreeWAV(data);
    EXPECT_EQ(back, samples);
}

// ---- Mixer on SDL's disk driver ----

// Points SDL's audio at a file for the lifetime of the object.
class DiskAudio {
public:
    explicit DiskAudio(const fs::path& file) : file_(file) {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    }
    ~DiskAudio() {
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
    }
    // Counts non-zero 16-bit samples written so far, from byte `from` up to byte `to`.
    std::size_t nonzero_samples(std::size_t from = 0, std::size_t to = SIZE_MAX) const {
        const std::vector<char> bytes = read();
        std::size_t n = 0;
        for (std::size_t i = from & ~std::size_t{1}; i + 1 < std::min(bytes.size(), to); i += 2)
            if (bytes[i] != 0 || bytes[i + 1] != 0) ++n;
        return n;
    }
    // Byte offset of the first non-zero sample, or SIZE_MAX.
    std::size_t first_sound() const {
        const std::vector<char> bytes = read();
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
            if (bytes[i] != 0 || bytes[i + 1] != 0) return i;
        return SIZE_MAX;
    }
    std::size_t bytes() const {
        std::error_code ec;
        auto n = fs::file_size(file_, ec);
        return ec ? 0 : static_cast<std::size_t>(n);
    }

private:
    std::vector<char> read() const {
        std::ifstream in(file_, std::ios::binary);
        return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    fs::path file_;
};

// Waits (at most five seconds, for loaded machines) until `done` holds; returns whether it did.
template <class F>
bool eventually(F done) {
    for (int i = 0; i < 250; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
}

TEST(SdlAudioDisk, PlayingAClipWritesSoundAndUnknownClipsDoNot) {
    TempDir dir;
    DiskAudio disk(dir.path() / "out.raw");
    SdlAudio audio;
    if (!audio.available() || audio.driver() != "disk") GTEST_SKIP() << "SDL disk audio driver unavailable";
    for (std::string_view name : synth::clip_names()) EXPECT_TRUE(audio.has_clip(name)) << name;

    audio.play("no_such_clip", 1.0f, 0);
    audio.play("hit_0", 0.0f, 1);  // silent one-shot
    ASSERT_TRUE(eventually([&] { return disk.bytes() > 16384; })) << "the disk driver wrote nothing";
    EXPECT_EQ(disk.nonzero_samples(), 0u) << "sound before anything audible was played";

    audio.play("hit_0", 1.0f, 1);
    EXPECT_TRUE(eventually([&] { return disk.nonzero_samples() > 1000; }));
}

TEST(SdlAudioDisk, ListenerVolumeZeroSilencesPlayback) {
    TempDir dir;
    DiskAudio disk(dir.path() / "out.raw");
    SdlAudio audio;
    if (!audio.available() || audio.driver() != "disk") GTEST_SKIP() << "SDL disk audio driver unavailable";
    audio.set_listener_volume(0);
    EXPECT_FLOAT_EQ(audio.listener_volume(), 0);
    audio.play("block_0", 1.0f, 1);
    const std::size_t until = disk.bytes() + 44100 * 4 / 2;  // half a second of stereo output
    ASSERT_TRUE(eventually([&] { return disk.bytes() > until; }));
    EXPECT_EQ(disk.nonzero_samples(), 0u);
    audio.set_listener_volume(std::nanf(""));  // bad input reads as silence, not as noise
    EXPECT_FLOAT_EQ(audio.listener_volume(), 0);
}

// A source's new volume reaches its clip while the clip still sounds: a one-second tone turned
// down to 0 part-way is silent from the next mixed buffers on, long before its end.
TEST(SdlAudioDisk, SourceVolumeReachesTheClipsStillSounding) {
    TempDir dir;
    DiskAudio disk(dir.path() / "out.raw");
    SdlAudio audio;
    if (!audio.available() || audio.driver() != "disk") GTEST_SKIP() << "SDL disk audio driver unavailable";
    constexpr std::size_t kBytesPerSecond = SdlAudio::kFrequency * 4;  // 16-bit stereo
    audio.play("death_0", 1.0f, 7);
    ASSERT_TRUE(eventually([&] { return disk.nonzero_samples() > 1000; }));
    audio.set_source_volume(8, 0);  // another source: no effect
    audio.set_source_volume(7, 0);
    const std::size_t changed_at = disk.bytes();
    const std::size_t start = disk.first_sound();
    ASSERT_NE(start, SIZE_MAX);
    // Buffers mixed before the change may still reach the file; a quarter second is plenty.
    const std::size_t from = changed_at + kBytesPerSecond / 4;
    const std::size_t to = start + kBytesPerSecond * 8 / 10;  // the tone is still loud here
    if (from + kBytesPerSecond / 10 > to) GTEST_SKIP() << "the machine was too slow to change the volume early";
    ASSERT_TRUE(eventually([&] { return disk.bytes() > to; }));
    EXPECT_EQ(disk.nonzero_samples(from, to), 0u);
    EXPECT_GT(disk.nonzero_samples(start, changed_at), 1000u);
}

// ---- Input mapping ----

SDL_Event key_event(SDL_Scancode code, bool down, Uint16 mod = KMOD_NONE, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = SDL_GetKeyFromScancode(code);
    e.key.keysym.mod = mod;
    return e;
}

struct KeyCase {
    std::string name;
    std::vector<SDL_Event> events;
    Vec2 axis, axis_p2;
    bool fire1, fire1_p2, fire2_down, space_down, escape_down, fullscreen, profile;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class KeyMapping : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyMapping, GivesTheExpectedFrame) {
    const KeyCase& c = GetParam();
    SdlInput input;
    RawInput out;
    for (const auto& e : c.events) input.handle(e, out, PointerSpace{});
    input.update_held(out);
    EXPECT_EQ(out.keys_axis, c.axis);
    EXPECT_EQ(out.keys_axis_p2, c.axis_p2);
    EXPECT_EQ(out.fire1_key_held, c.fire1);
    EXPECT_EQ(out.fire1_key_held_p2, c.fire1_p2);
    EXPECT_EQ(out.fire2_down, c.fire2_down);
    EXPECT_EQ(out.space_down, c.space_down);
    EXPECT_EQ(out.escape_down, c.escape_down);
    EXPECT_EQ(out.fullscreen_toggle, c.fullscreen);
    EXPECT_EQ(out.profile_toggle, c.profile);
}

const std::vector<KeyCase> kKeyCases = {
    {"w_and_d_steer_up_right", {key_event(SDL_SCANCODE_W, true), key_event(SDL_SCANCODE_D, true)}, {1, 1}, {}, false, false, false, false, false, false, false},
    {"opposite_keys_cancel", {key_event(SDL_SCANCODE_A, true), key_event(SDL_SCANCODE_D, true), key_event(SDL_SCANCODE_S, true)}, {0, -1}, {}, false, false, false, false, false, false, false},
    {"released_key_stops_steering", {key_event(SDL_SCANCODE_A, true), key_event(SDL_SCANCODE_A, false)}, {}, {}, false, false, false, false, false, false, false},
    {"arrows_steer_player_two", {key_event(SDL_SCANCODE_LEFT, true), key_event(SDL_SCANCODE_UP, true)}, {}, {-1, 1}, false, false, false, false, false, false, false},
    {"left_shift_holds_fire1", {key_event(SDL_SCANCODE_LSHIFT, true)}, {}, {}, true, false, false, false, false, false, false},
    {"j_holds_fire1", {key_event(SDL_SCANCODE_J, true)}, {}, {}, true, false, false, false, false, false, false},
    {"right_shift_holds_fire1_p2", {key_event(SDL_SCANCODE_RSHIFT, true)}, {}, {}, false, true, false, false, false, false, false},
    {"keypad_enter_holds_fire1_p2", {key_event(SDL_SCANCODE_KP_ENTER, true)}, {}, {}, false, true, false, false, false, false, false},
    {"right_ctrl_holds_fire1_p2", {key_event(SDL_SCANCODE_RCTRL, true)}, {}, {}, false, true, false, false, false, false, false},
    {"k_and_left_ctrl_press_fire2", {key_event(SDL_SCANCODE_LCTRL, true)}, {}, {}, false, false, true, false, false, false, false},
    {"k_presses_fire2", {key_event(SDL_SCANCODE_K, true)}, {}, {}, false, false, true, false, false, false, false},
    {"space_and_escape", {key_event(SDL_SCANCODE_SPACE, true), key_event(SDL_SCANCODE_ESCAPE, true)}, {}, {}, false, false, false, true, true, false, false},
    {"key_repeat_is_not_a_new_press", {key_event(SDL_SCANCODE_SPACE, true, KMOD_NONE, true)}, {}, {}, false, false, false, false, false, false, false},
    {"f11_toggles_fullscreen", {key_event(SDL_SCANCODE_F11, true)}, {}, {}, false, false, false, false, false, true, false},
    {"alt_enter_toggles_fullscreen", {key_event(SDL_SCANCODE_RETURN, true, KMOD_LALT)}, {}, {}, false, false, false, false, false, true, false},
    {"plain_enter_does_not", {key_event(SDL_SCANCODE_RETURN, true)}, {}, {}, false, false, false, false, false, false, false},
    {"f3_toggles_profile", {key_event(SDL_SCANCODE_F3, true)}, {}, {}, false, false, false, false, false, false, true},
};

INSTANTIATE_TEST_SUITE_P(Keys, KeyMapping, ::testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return info.param.name; });

SDL_Event mouse_button(bool down, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.which = which;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event mouse_motion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID touch = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event window_event(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

using Kind = PointerEvent::Kind;

TEST(PointerMapping, MouseIsPointerZeroInPixelsWhileTheButtonIsDown) {
    SdlInput input;
    RawInput out;
    const PointerSpace hidpi{2, 2, 2560, 1440};
    for (const auto& e : {mouse_motion(5, 5), mouse_button(true, 10, 20), mouse_motion(30, 40),
                          mouse_button(false, 30, 40), mouse_motion(50, 50),
                          mouse_button(true, 1, 1, 0, SDL_BUTTON_RIGHT)})
        input.handle(e, out, hidpi);
    ASSERT_EQ(out.pointer.size(), 3u);
    EXPECT_EQ(out.pointer[0].kind, Kind::Down);
    EXPECT_EQ(out.pointer[1].kind, Kind::Move);
    EXPECT_EQ(out.pointer[2].kind, Kind::Up);
    for (const auto& p : out.pointer) EXPECT_EQ(p.id, 0);
    EXPECT_EQ(out.pointer[0].pos, (Vec2{20, 40}));
    EXPECT_EQ(out.pointer[1].pos, (Vec2{60, 80}));
}

TEST(PointerMapping, TouchesGetTheirOwnIdsAndTouchMouseCopiesAreDropped) {
    SdlInput input;
    RawInput out;
    const PointerSpace space{1, 1, 1280, 720};
    for (const auto& e : {finger(SDL_FINGERDOWN, 0, 0.5f, 0.25f), mouse_button(true, 640, 180, SDL_TOUCH_MOUSEID),
                          finger(SDL_FINGERDOWN, 1, 0.1f, 0.9f), finger(SDL_FINGERMOTION, 0, 0.75f, 0.5f),
                          mouse_motion(960, 360, SDL_TOUCH_MOUSEID), finger(SDL_FINGERUP, 0, 0.75f, 0.5f),
                          finger(SDL_FINGERDOWN, 9, 0.2f, 0.2f, SDL_MOUSE_TOUCHID),
                          finger(SDL_FINGERMOTION, 42, 0.2f, 0.2f)})
        input.handle(e, out, space);
    ASSERT_EQ(out.pointer.size(), 4u);
    const auto& a = out.pointer[0];
    const auto& b = out.pointer[1];
    EXPECT_EQ(a.kind, Kind::Down);
    EXPECT_EQ(a.pos, (Vec2{640, 180}));
    EXPECT_NE(a.id, 0) << "finger ids must not collide with the mouse";
    EXPECT_NE(b.id, 0);
    EXPECT_NE(a.id, b.id);
    EXPECT_EQ(b.pos, (Vec2{128, 648}));
    EXPECT_EQ(out.pointer[2].kind, Kind::Move);
    EXPECT_EQ(out.pointer[2].id, a.id);
    EXPECT_EQ(out.pointer[2].pos, (Vec2{960, 360}));
    EXPECT_EQ(out.pointer[3].kind, Kind::Up);
    EXPECT_EQ(out.pointer[3].id, a.id);
}

TEST(PointerMapping, FocusLossReleasesEverythingHeld) {
    SdlInput input;
    RawInput out;
    const PointerSpace space{1, 1, 100, 100};
    input.handle(key_event(SDL_SCANCODE_W, true), out, space);
    input.handle(key_event(SDL_SCANCODE_LSHIFT, true), out, space);
    input.handle(mouse_button(true, 10, 10), out, space);
    input.handle(finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f), out, space);
    out.clear_events();
    input.handle(window_event(SDL_WINDOWEVENT_FOCUS_LOST), out, space);
    input.update_held(out);
    EXPECT_TRUE(out.focus_lost);
    EXPECT_EQ(out.keys_axis, Vec2{});
    EXPECT_FALSE(out.fire1_key_held);
    ASSERT_EQ(out.pointer.size(), 2u);
    for (const auto& p : out.pointer) EXPECT_EQ(p.kind, Kind::Up);
    out.clear_events();
    input.handle(window_event(SDL_WINDOWEVENT_FOCUS_GAINED), out, space);
    EXPECT_TRUE(out.focus_gained);
    input.handle(mouse_button(false, 10, 10), out, space);  // the late release is not a second Up
    EXPECT_TRUE(out.pointer.empty());
}

TEST(PointerMapping, PumpDrainsSdlsQueueAndClearsLastFrame) {
    SdlInput input;
    RawInput out;
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_Event space = key_event(SDL_SCANCODE_SPACE, true);
    ASSERT_EQ(SDL_PushEvent(&space), 1) << SDL_GetError();
    ASSERT_EQ(SDL_PushEvent(&quit), 1) << SDL_GetError();
    input.pump(out, PointerSpace{});
    EXPECT_TRUE(out.space_down);
    EXPECT_TRUE(out.quit_requested);
    input.pump(out, PointerSpace{});
    EXPECT_FALSE(out.space_down);
    EXPECT_FALSE(out.quit_requested);
}

TEST(PointerMapping, LostRenderTexturesAreReportedForOneFrame) {
    SdlInput input;
    RawInput out;
    for (const Uint32 type : {static_cast<Uint32>(SDL_RENDER_TARGETS_RESET), static_cast<Uint32>(SDL_RENDER_DEVICE_RESET)}) {
        SDL_Event e{};
        e.type = type;
        input.handle(e, out, PointerSpace{});
        EXPECT_TRUE(out.render_reset) << type;
        out.clear_events();
        EXPECT_FALSE(out.render_reset);
    }
}

TEST(StickDeadZone, RescalesOutsideTheDeadZone) {
    struct Case { Vec2 raw, want; };
    const Case cases[] = {{{0.1f, 0.05f}, {0, 0}},
                          {{0.15f, 0}, {0, 0}},
                          {{1, 0}, {1, 0}},
                          {{0.575f, 0}, {0.5f, 0}},
                          {{0, -0.575f}, {0, -0.5f}},
                          {{0.9f, 0.9f}, {0.70710678f, 0.70710678f}},
                          {{std::nanf(""), 0}, {0, 0}}};
    for (const auto& c : cases) {
        const Vec2 got = apply_dead_zone(c.raw, 0.15f);
        EXPECT_NEAR(got.x, c.want.x, 1e-4f) << c.raw.x << "," << c.raw.y;
        EXPECT_NEAR(got.y, c.want.y, 1e-4f) << c.raw.x << "," << c.raw.y;
    }
}

// A virtual game controller, as SDL would report a real one.
class VirtualPad {
public:
    VirtualPad()
        : index_(SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                           SDL_CONTROLLER_BUTTON_MAX, 0)) {}
    ~VirtualPad() {
        if (joystick_) SDL_JoystickClose(joystick_);
        if (index_ >= 0) SDL_JoystickDetachVirtual(index_);
    }
    bool ok() const { return index_ >= 0; }
    // Opens our own handle to drive its axes and buttons.
    bool open() {
        joystick_ = SDL_JoystickOpen(index_);
        return joystick_ != nullptr;
    }
    void axis(SDL_GameControllerAxis a, Sint16 v) { SDL_JoystickSetVirtualAxis(joystick_, a, v); }
    void button(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(joystick_, b, down); }

private:
    int index_;
    SDL_Joystick* joystick_ = nullptr;
};

TEST(ControllerMapping, FirstPadSteersPlayerOneSecondPadPlayerTwo) {
    SdlInput input;
    RawInput out;
    VirtualPad one, two;
    if (!one.ok() || !two.ok()) GTEST_SKIP() << "no virtual controllers: " << SDL_GetError();
    ASSERT_TRUE(one.open() && two.open()) << SDL_GetError();
    input.pump(out, PointerSpace{});
    ASSERT_EQ(input.controller_count(), 2);

    one.axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    one.axis(SDL_CONTROLLER_AXIS_LEFTY, -32767);  // pushed up
    one.button(SDL_CONTROLLER_BUTTON_A, true);
    one.button(SDL_CONTROLLER_BUTTON_B, true);
    two.axis(SDL_CONTROLLER_AXIS_LEFTX, 3000);  // inside the dead zone
    two.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    two.button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    two.button(SDL_CONTROLLER_BUTTON_BACK, true);
    input.pump(out, PointerSpace{});
    EXPECT_NEAR(out.stick_axis.x, 0.7071f, 0.01f);
    EXPECT_NEAR(out.stick_axis.y, 0.7071f, 0.01f) << "stick up must read y up";
    EXPECT_TRUE(out.fire1_key_held);
    EXPECT_TRUE(out.fire2_down);
    EXPECT_EQ(out.stick_axis_p2, Vec2{});
    EXPECT_TRUE(out.fire1_key_held_p2) << "right trigger holds fire";
    EXPECT_EQ(out.keys_axis_p2, (Vec2{-1, 0}));
    EXPECT_TRUE(out.escape_down);

    one.button(SDL_CONTROLLER_BUTTON_A, false);
    input.pump(out, PointerSpace{});
    EXPECT_FALSE(out.fire1_key_held);
    EXPECT_FALSE(out.fire2_down) << "still held is not a new press";
}

TEST(ControllerMapping, UnpluggedPadIsForgotten) {
    SdlInput input;
    RawInput out;
    {
        VirtualPad pad;
        if (!pad.ok()) GTEST_SKIP() << "no virtual controllers: " << SDL_GetError();
        input.pump(out, PointerSpace{});
        ASSERT_EQ(input.controller_count(), 1);
    }
    input.pump(out, PointerSpace{});
    EXPECT_EQ(input.controller_count(), 0);
}

// Keys and controller buttons that reach UI buttons (the pause overlay, the ad card).
TEST(UiKeyMapping, KeysAndPadButtonsNameTheirUiKeys) {
    struct Case {
        const char* name;
        SDL_Event event;
        std::vector<std::string> keys;
    };
    const Case cases[] = {
        {"enter confirms", key_event(SDL_SCANCODE_RETURN, true), {"confirm"}},
        {"alt+enter is fullscreen only", key_event(SDL_SCANCODE_RETURN, true, KMOD_LALT), {}},
        {"m toggles sound", key_event(SDL_SCANCODE_M, true), {"sound"}},
        {"minus lowers the volume", key_event(SDL_SCANCODE_MINUS, true), {"volume_down"}},
        {"keypad plus raises it", key_event(SDL_SCANCODE_KP_PLUS, true), {"volume_up"}},
        {"equals raises it", key_event(SDL_SCANCODE_EQUALS, true), {"volume_up"}},
        {"a repeat is no new press", key_event(SDL_SCANCODE_M, true, KMOD_NONE, true), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SdlInput input;
        RawInput out;
        input.handle(c.event, out, PointerSpace{});
        EXPECT_EQ(out.ui_keys, c.keys);
        out.clear_events();
        EXPECT_TRUE(out.ui_keys.empty());
    }

    SdlInput input;
    RawInput out;
    VirtualPad pad;
    if (!pad.ok()) GTEST_SKIP() << "no virtual controllers: " << SDL_GetError();
    ASSERT_TRUE(pad.open()) << SDL_GetError();
    input.pump(out, PointerSpace{});
    pad.button(SDL_CONTROLLER_BUTTON_A, true);
    pad.button(SDL_CONTROLLER_BUTTON_Y, true);
    pad.button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true);
    pad.button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);
    input.pump(out, PointerSpace{});
    std::vector<std::string> got = out.ui_keys;
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"confirm", "sound", "volume_down", "volume_up"}));
}

}  // namespace
