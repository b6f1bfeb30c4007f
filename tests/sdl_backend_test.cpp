// The SDL backend without a display: offscreen painting checked pixel by pixel, synthesised
// sounds and the mixer on SDL's disk driver. Its input is tested with the mapping it feeds
// (input_mapping_test.cpp).
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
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
#include "platform/sdl/sdl_offscreen.hpp"
#include "platform/sdl/synth.hpp"

using namespace ragbrawl;

namespace fs = std::filesystem;

namespace {

// A fresh directory under the system temp dir, removed with everything in it.
class TempDir {
public:
    // The process id keeps test programs running at the same time apart, and the counter keeps
    // several directories within one process apart.
    TempDir() {
        static int counter = 0;
        path_ = fs::temp_directory_path() /
                ("ragbrawl_sdl_test_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
        fs::create_directories(path_);
    }
    ~TempDir() {
        // The error_code overload makes a failed removal go unreported instead of throwing out of
        // a destructor, which would end the test program.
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
    // A file that can't be loaded or converted leaves surface_ null. Callers must check ok()
    // first, because width(), height() and at() dereference the surface unconditionally.
    explicit Picture(const fs::path& file) {
        sdl::SurfacePtr loaded(IMG_Load(file.c_str()));
        if (!loaded) return;
        surface_.reset(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    }
    bool ok() const { return surface_ != nullptr; }
    int width() const { return surface_->w; }
    int height() const { return surface_->h; }
    Rgba at(int x, int y) const {
        // Rows are stepped by pitch, which is in bytes and may be larger than width * 4 because of
        // padding. Coordinates are not range checked.
        const auto* p = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }

private:
    sdl::SurfacePtr surface_;
};

// Compares colour channels and ignores alpha. The tolerance absorbs rounding in blending and float
// conversion: with 230 wanted, 236 passes and 237 fails.
bool near(Rgba got, Rgba want, int tolerance = 6) {
    return std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
           std::abs(got.b - want.b) <= tolerance;
}

std::string str(Rgba c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

// A macro, so that a failure is reported at the line of the calling test. The arguments are
// evaluated more than once, and a braced Rgba must be put in parentheses or its commas would split
// it into several macro arguments.
#define EXPECT_PIXEL(pic, x, y, want)       \
    EXPECT_TRUE(near((pic).at(x, y), want)) \
        << "pixel " << (x) << "," << (y) << " is " << str((pic).at(x, y)) << ", want " << str(want)

constexpr int kW = 640, kH = 360;
// View of half height 5 on a 360 px tall target: 36 px per world unit, world origin at the centre.
constexpr float kScale = kH / 10.0f;
// Any two of these three colours differ by more than 150 in at least one channel, so the tolerance
// of near() can't confuse them.
constexpr Rgba kBackground{20, 30, 40, 255};
constexpr Rgba kRed{230, 40, 40, 255};
constexpr Rgba kGreen{40, 200, 90, 255};

// Maps 0..255 channels to 0..1. The result is opaque whatever c.a holds.
Color to_color(Rgba c) { return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1}; }

// The starting point for the painting tests: an empty scene whose view matches kScale, sx() and
// sy(). A test that changes the view can no longer use those helpers for world positions.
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
    // EXPECT rather than ASSERT, since ASSERT can't be used in a function that returns a value.
    // After a failed save the returned picture is not ok(), which callers check before they read
    // pixels.
    EXPECT_TRUE(video.save_png(file.string(), error)) << error;
    return Picture(file);
}

// Lets tests that need glyphs skip on machines without fonts. A tiny target is enough, as nothing
// is painted on it.
bool fonts_available() {
    OffscreenVideo probe(8, 8);
    return probe.painter().text().available();
}

// Screen position of a world point in the test view.
int sx(float wx) { return static_cast<int>(kW / 2 + wx * kScale); }
// Subtracts because screen y grows downwards: sy(1) is 180 - 36 = 144 and sy(-1) is 216.
int sy(float wy) { return static_cast<int>(kH / 2 - wy * kScale); }

TEST(OffscreenPainting, BoxCircleAndLabelLandWhereTheViewPutsThem) {
    TempDir dir;
    DrawList d = base_list();
    // A 2x2 box turned 45 degrees (a diamond) left of centre, a disc of diameter 2 up right.
    d.sprites.push_back({SpriteShape::Box, "", {-4, 0}, mathx::kPi / 4, {2, 2}, to_color(kRed), 0});
    // On screen this disc has its centre at (464, 144) and a radius of 36 px.
    d.sprites.push_back({SpriteShape::Circle, "", {4, 1}, 0, {2, 2}, to_color(kGreen), 1});
    const ScreenRect label{20, 280, 300, 60};
    d.ui_texts.push_back({"Ragbrawl", label, {255, 255, 255, 255}, 40, TextAlign::Left});
    Picture pic = render(d, dir);
    ASSERT_TRUE(pic.ok()) << IMG_GetError();
    ASSERT_EQ(pic.width(), kW);
    ASSERT_EQ(pic.height(), kH);

    EXPECT_PIXEL(pic, 1, 1, kBackground);
    EXPECT_PIXEL(pic, kW - 2, kH - 2, kBackground);
    // The diamond's centre. The next probe is 1.25 * 36 = 45 px to the right: past the 36 px half
    // side of an unturned box, but within the diamond's reach of about 51 px.
    EXPECT_PIXEL(pic, sx(-4), sy(0), kRed);
    // The diamond reaches sqrt(2) units along the axes but not into the unrotated corners.
    EXPECT_PIXEL(pic, sx(-4 + 1.25f), sy(0), kRed);
    // This point is about 30 px right of and 31 px above the centre. An unturned box would cover
    // it, but the two add up to 61, more than the 51 a diamond allows.
    EXPECT_PIXEL(pic, sx(-4 + 0.85f), sy(0.85f), kBackground);
    // World y is up: the disc at y = +1 is above the screen's middle.
    EXPECT_PIXEL(pic, sx(4), sy(1), kGreen);
    // 0.85 units is about 31 px above the centre, inside the 36 px radius. The probe at 1.2 units,
    // about 43 px, falls outside it.
    EXPECT_PIXEL(pic, sx(4), sy(1.85f), kGreen);
    // The mirror image of the disc's centre, which would be green if the y axis were not flipped.
    EXPECT_PIXEL(pic, sx(4), sy(-1), kBackground);
    EXPECT_PIXEL(pic, sx(4 + 1.2f), sy(1), kBackground);

    // The skip comes after the shape checks so that those still run on a machine without fonts.
    if (!fonts_available()) GTEST_SKIP() << "no font found through fontconfig";
    int bright = 0, outside = 0;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const Rgba c = pic.at(x, y);
            // All three channels must be high, which rules out the background, the red box and the
            // green disc. What is left is the nearly solid white core of the glyphs, without their
            // darker antialiased edges.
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
        case TextAlign::Left:
            return "left";
        case TextAlign::Center:
            return "center";
        case TextAlign::Right:
            return "right";
    }
    // Reached for a value that matches none of the enumerators, since the switch has no default.
    return "unknown";
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// AlignCase. Without it, failures would show the parameter as raw bytes.
void PrintTo(const AlignCase& c, std::ostream* os) { *os << align_name(c.align); }

class TextAlignment : public ::testing::TestWithParam<AlignCase> {};

// Averages the positions of the lit pixels and expresses that centre as a fraction of the rect,
// which needs no knowledge of the font's metrics. The text is short and the rect wide, so the
// three alignments give clearly separate fractions.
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
    // Must stay ahead of the divisions below, which would be 0 / 0 if no ink were found.
    ASSERT_GT(n, 30);
    // Ink centred on pixel (320, 160) gives (320 - 40) / 560 = 0.5 and (160 - 100) / 120 = 0.5.
    // The vertical tolerance of 0.12 is about 14 px, as ink need not fill its line evenly.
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

// Adds to one draw list step by step and renders it after each step, so a pixel that changes
// between pictures shows the effect of the newly added layer.
TEST(OffscreenPainting, LayersGoSpritesThenUiThenJoystickThenCard) {
    TempDir dir;
    DrawList d = base_list();
    // 4 units are 144 px, so the box reaches 72 px from the middle. The UI box over it reaches 10
    // px, which leaves the probe 30 px to the right on plain red.
    d.sprites.push_back({SpriteShape::Box, "", {0, 0}, 0, {4, 4}, to_color(kRed), 0});
    d.ui_images.push_back({"box", {kW / 2.0f - 10, kH / 2.0f - 10, 20, 20}, {40, 200, 90, 255}});
    d.ui_images.push_back({"circle", {500, 20, 80, 80}, {40, 200, 90, 255}});
    Picture plain = render(d, dir, "plain.png");
    ASSERT_TRUE(plain.ok());
    EXPECT_PIXEL(plain, kW / 2, kH / 2, kGreen);     // UI over the world
    EXPECT_PIXEL(plain, kW / 2 + 30, kH / 2, kRed);  // the box around it
    EXPECT_PIXEL(plain, 540, 60, kGreen);            // circle's centre
    // The circle's centre is (540, 60) and its radius 40. This point is 37 px away on both axes,
    // about 52 px in all, so it is in the rect but not in the circle.
    EXPECT_PIXEL(plain, 503, 23, kBackground);       // its rect corner is outside the circle

    // Placed over the green circle, so the knob's effect can be measured against a known colour:
    // red has to rise from 40 to above 100.
    d.joysticks[0] = {true, {540, 60}, {540, 60}, 60};
    Picture stick = render(d, dir, "stick.png");
    const Rgba knob = stick.at(540, 60);
    EXPECT_GT(knob.r, kGreen.r + 60) << "the translucent white knob lightens what is under it: " << str(knob);

    d.card = {true, "Title", "Body", "Tap to close"};
    Picture card = render(d, dir, "card.png");
    const Rgba dimmed = card.at(kW / 2 + 30, kH / 2);  // under the card's panel
    const Rgba corner = card.at(2, 2);                 // only dimmed
    // Half of 230 is 115. The corner is compared by its channel sum instead, 20 + 30 + 40 = 90,
    // because its channels are too dark to be judged one by one.
    EXPECT_LT(dimmed.r, kRed.r / 2) << str(dimmed);
    EXPECT_LT(corner.r + corner.g + corner.b, kBackground.r + kBackground.g + kBackground.b) << str(corner);
}

TEST(OffscreenPainting, MissingImageDrawsAMagentaBoxInsteadOfFailing) {
    TempDir dir;
    DrawList d = base_list();
    d.sprites.push_back({SpriteShape::Image, "no/such/image.png", {0, 0}, 0, {2, 2}, {1, 1, 1, 1}, 0});
    // UI tints use 0..255 while sprite tints use 0..1, so white is written differently in these
    // two entries.
    d.ui_images.push_back({"no_such_ui_image.png", {10, 10, 40, 40}, {255, 255, 255, 255}});
    // Uses the video directly instead of render(), because both frames must go through the same
    // object for a remembered failure to matter.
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
    // A plain byte copy works because RGBA32 means byte order R, G, B, A on any machine, and with
    // a single row the pitch plays no part.
    std::copy(std::begin(bytes), std::end(bytes), px);
    const fs::path file = dir.path() / "two.png";
    ASSERT_EQ(IMG_SavePNG(img.get(), file.c_str()), 0);

    DrawList d = base_list();
    // The sprite covers x from -6 to -2, so its red half is centred on -5 and its green half on
    // -3. Probing the middle of the halves stays clear of the seam, where scaling may mix the
    // colours.
    d.sprites.push_back({SpriteShape::Image, file.string(), {-4, 0}, 0, {4, 2}, {1, 1, 1, 1}, 0});
    // The negative width does the mirroring. The sprite covers 2 to 6, with green now centred on 3
    // and red on 5.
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
    // Counts the green pixels in one screen column, which equals the thickness because the trail
    // is horizontal. The red particle has a green channel of 40 and stays below the threshold.
    auto thickness = [&](float wx) {
        int n = 0;
        for (int y = 0; y < kH; ++y)
            if (pic.at(sx(wx), y).g > 120) ++n;
        return n;
    };
    // The width falls from 1 at x = -6 to 0 at x = 6. At -5.5 it is 1 - 0.5 / 12, about 0.96 units
    // or 34.5 px; at 5.8 it is under one pixel.
    EXPECT_NEAR(thickness(-5.5f), 0.96 * kScale, 4);
    EXPECT_GT(thickness(-3), thickness(3));
    EXPECT_LT(thickness(5.8f), 4);
    EXPECT_PIXEL(pic, sx(0), sy(3), kRed);
}

TEST(OffscreenPainting, UnusableViewDrawsBackgroundAndUiOnly) {
    TempDir dir;
    DrawList d = base_list();
    // A half height of 0 gives no usable scale from world units to pixels. The UI rect is in
    // pixels and doesn't depend on it.
    d.view_half_height = 0;
    // Large enough to cover the whole picture at the usual scale, so a sprite painted by mistake
    // would show at the middle.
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
    // Nothing has been presented yet, so saving must fail with a message rather than write an
    // empty picture.
    EXPECT_FALSE(video.save_png((dir.path() / "early.png").string(), error));
    EXPECT_NE(error.find("no frame"), std::string::npos) << error;
    video.present(base_list());
    const std::string bad = (dir.path() / "missing_dir" / "x.png").string();
    EXPECT_FALSE(video.save_png(bad, error));
    // The same string still holds the earlier message, so finding the path in it shows that the
    // second failure replaced the text.
    EXPECT_NE(error.find(bad), std::string::npos) << error;
    EXPECT_THROW(OffscreenVideo(0, 10), std::invalid_argument);
    EXPECT_THROW(OffscreenVideo(10, 100000), std::invalid_argument);
}

TEST(TextCache, ReusesLabelsAndStaysBounded) {
    OffscreenVideo video(64, 64);
    // The software renderer draws into the video's surface and the text renderer uses that
    // renderer. Declared in this order, they are destroyed in reverse, users before what they use.
    sdl::RendererPtr renderer(SDL_CreateSoftwareRenderer(video.surface()));
    TextRenderer text(renderer.get(), 4);
    if (!text.available()) GTEST_SKIP() << "no font found through fontconfig";
    const TextTexture* a = text.texture("score", 20, FontFace::Bold);
    ASSERT_NE(a, nullptr);
    // Copied out because the ten labels below push this entry out of the cache, after which `a`
    // must not be dereferenced.
    const int line_h = a->h;
    // Getting the same pointer back shows a cache hit, and the count of 1 shows that no second
    // entry was made.
    EXPECT_EQ(text.texture("score", 20, FontFace::Bold), a);
    EXPECT_EQ(text.cached_textures(), 1u);
    const TextTexture* big = text.texture("score", 40, FontFace::Bold);
    ASSERT_NE(big, nullptr);
    EXPECT_GT(big->h, line_h);
    for (int i = 0; i < 10; ++i) text.texture("label " + std::to_string(i), 20, FontFace::Regular);
    EXPECT_EQ(text.cached_textures(), 4u);
    EXPECT_EQ(text.texture("", 20, FontFace::Bold), nullptr);
    EXPECT_NE(text.texture("two\nlines", 20, FontFace::Mono), nullptr);
    // One and a half lines rather than two, because line_h was measured with the bold face and the
    // mono face may have another line height.
    EXPECT_GT(text.texture("two\nlines", 20, FontFace::Mono)->h, line_h * 3 / 2);
}

TEST(TextWithoutFonts, IsSkippedInsteadOfFailing) {
    TempDir dir;
    const fs::path config = dir.path() / "empty-fonts.conf";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the fonts are looked up.
    std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
    const char* old = std::getenv("FONTCONFIG_FILE");
    // Copied into a string, since setenv may invalidate the pointer that getenv returned.
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    setenv("FONTCONFIG_FILE", config.c_str(), 1);
    // The override lasts just for this constructor. It is undone before the first assertion, so an
    // early return can't leave it set for later tests.
    OffscreenVideo video(kW, kH);
    if (saved)
        setenv("FONTCONFIG_FILE", saved->c_str(), 1);
    else
        unsetenv("FONTCONFIG_FILE");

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
    // find() counts as a use. Without this call key 1 would be the oldest and the next put would
    // evict it instead of 2.
    ASSERT_NE(cache.find(1), nullptr);  // 2 is now the oldest
    cache.put(3, "three");
    EXPECT_EQ(cache.find(2), nullptr);
    ASSERT_NE(cache.find(1), nullptr);
    EXPECT_EQ(*cache.find(1), "one");
    EXPECT_EQ(*cache.find(3), "three");
    // Putting an existing key replaces its value without evicting another entry, so the size stays
    // at 2.
    cache.put(3, "drei");
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_EQ(*cache.find(3), "drei");
}

// ---- Synthesised sounds ----

double rms(const std::vector<std::int16_t>& s) {
    double sum = 0;
    for (auto v : s) sum += static_cast<double>(v) * v;
    // An empty clip gives 0 instead of 0 / 0, so it fails a loudness check rather than yielding
    // NaN.
    return s.empty() ? 0 : std::sqrt(sum / s.size());
}

TEST(Synth, EveryClipIsAudibleShortAndUnclipped) {
    // Keeps the loop from passing on an empty or shortened list of names.
    ASSERT_GE(synth::clip_names().size(), 11u);
    for (std::string_view name : synth::clip_names()) {
        SCOPED_TRACE(std::string(name));
        const auto s = synth::make_clip(name);
        const double seconds = static_cast<double>(s.size()) / synth::kSampleRate;
        EXPECT_GT(seconds, 0.03);
        EXPECT_LT(seconds, 1.5);
        // 2 percent of full scale is an RMS of about 655.
        EXPECT_GT(rms(s), 0.02 * 32767) << "too quiet";
        int peak = 0;
        for (auto v : s) peak = std::max(peak, std::abs(static_cast<int>(v)));
        EXPECT_LT(peak, 32000) << "at or near full scale: clipped";
        EXPECT_GT(peak, 8000);
        // A clip that stops far from zero makes an audible jump to silence.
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
            // Clips of different length count as different. For equal lengths the mean difference
            // per sample must exceed 500.
            EXPECT_TRUE(a.size() != b.size() || diff / n > 500) << names[i] << " and " << names[j] << " sound the same";
        }
    }
}

TEST(Synth, NamesAndRatesAreChecked) {
    EXPECT_TRUE(synth::make_clip("no_such_clip").empty());
    EXPECT_TRUE(synth::make_clip("hit_0", 0).empty());
    EXPECT_TRUE(synth::make_clip("hit_0", 10'000'000).empty());
    const auto full = synth::make_clip("death_0", 44100), half = synth::make_clip("death_0", 22050);
    // The duration doesn't depend on the sample rate, so half the rate gives half the samples,
    // within rounding.
    EXPECT_NEAR(static_cast<double>(half.size()) / full.size(), 0.5, 0.01);
}

TEST(Synth, WavWrapperIsReadableBySdl) {
    const auto samples = synth::make_clip("coin_0");
    const auto wav = synth::to_wav(samples, synth::kSampleRate);
    // 44 bytes is the size of a plain PCM WAV header, followed by two bytes per mono sample.
    ASSERT_EQ(wav.size(), 44 + samples.size() * 2);
    SDL_AudioSpec wav_format{};
    Uint8* data = nullptr;
    Uint32 length = 0;
    ASSERT_NE(
        SDL_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1, &wav_format, &data, &length),
        nullptr)
        << SDL_GetError();
    EXPECT_EQ(wav_format.freq, synth::kSampleRate);
    EXPECT_EQ(wav_format.channels, 1);
    EXPECT_EQ(wav_format.format, AUDIO_S16LSB);
    // Has to be an ASSERT: the copy below writes `length` bytes into a buffer sized from samples.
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
    // SDL reads these variables when audio is opened, so a DiskAudio must be created before the
    // SdlAudio it is meant to redirect. Declaring it first also makes it outlive that object.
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
        // An odd `from` is rounded down to a sample boundary, 7 becoming 6, so the bytes stay
        // paired. The i + 1 bound ignores a sample that is half written or cut by `to`.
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
        // A file that doesn't exist yet counts as 0 bytes, so tests can poll before the driver has
        // created it.
        return ec ? 0 : static_cast<std::size_t>(n);
    }

private:
    // Reads the whole file afresh on each call, because it keeps growing while the audio device
    // runs.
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
    // One last look, as the condition may have come true during the final sleep.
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
    // Waits for 4096 stereo frames to be written first. Otherwise the check for silence would pass
    // simply because the file is still empty.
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
    // Waiting for this much more output, 88200 bytes, gives the clip time to reach the file if it
    // were wrongly audible.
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
    // The file opens with silence from before the clip started, so times within the clip are
    // counted from its first non-zero sample.
    const std::size_t start = disk.first_sound();
    ASSERT_NE(start, SIZE_MAX);
    // Buffers mixed before the change may still reach the file; a quarter second is plenty.
    const std::size_t from = changed_at + kBytesPerSecond / 4;
    const std::size_t to = start + kBytesPerSecond * 8 / 10;  // the tone is still loud here
    // At least a tenth of a second must remain to be checked. With the tone starting at 0 s the
    // window ends at 0.8 s, so the change has to come by about 0.45 s.
    if (from + kBytesPerSecond / 10 > to) GTEST_SKIP() << "the machine was too slow to change the volume early";
    ASSERT_TRUE(eventually([&] { return disk.bytes() > to; }));
    EXPECT_EQ(disk.nonzero_samples(from, to), 0u);
    // Shows that the source was audible up to the change, so the silence after it comes from the
    // new volume.
    EXPECT_GT(disk.nonzero_samples(start, changed_at), 1000u);
}

}  // namespace
