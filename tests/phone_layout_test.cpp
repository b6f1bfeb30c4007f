// The shipped screens at phone and desktop shapes, both orientations, with and without a notch:
// every text readable (12 CSS pixels), every button a thumb's size (44 x 44 CSS pixels), nothing
// a player reads or taps outside the safe area, off the screen, or under another button. The device
// is a phone's, so the pause overlay shows its vibration and full-screen buttons too.
#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>

#include "feel_screens_support.hpp"
#include "fighters/stats.hpp"
#include "platform/device/backend.hpp"
#include "platform/device/card_layout.hpp"
#include "platform/sdl/sdl_offscreen.hpp"
#include "platform/sdl/sdl_text.hpp"
#include "platform/services/ui.hpp"
#include "ui/first_run_hint.hpp"

using namespace ragbrawl;

namespace {

struct PhoneScreen {
    const char* name;
    float css_w, css_h, ratio;
    ScreenInsets css_insets;

    ScreenMetrics metrics() const {
        ScreenMetrics s = ScreenMetrics::plain(static_cast<int>(css_w * ratio), static_cast<int>(css_h * ratio));
        s.pixel_ratio = ratio;
        s.insets = {css_insets.top * ratio, css_insets.right * ratio, css_insets.bottom * ratio,
                    css_insets.left * ratio};
        return s;
    }
};

const PhoneScreen kPhoneScreens[] = {
    {"small phone portrait 360x640", 360, 640, 2, {}},
    {"small phone landscape 640x360", 640, 360, 2, {}},
    {"phone portrait 412x915", 412, 915, 2.625f, {}},
    {"phone landscape 915x412", 915, 412, 2.625f, {}},
    {"landscape phone 844x390", 844, 390, 2, {}},
    {"tablet landscape 1024x768", 1024, 768, 1, {}},
    {"tablet portrait 768x1024", 768, 1024, 1, {}},
    {"desktop 1280x800", 1280, 800, 1, {}},
    {"desktop portrait 800x1280", 800, 1280, 1, {}},
    {"notched portrait 412x915", 412, 915, 2.625f, {47, 0, 34, 0}},
    {"notched landscape 915x412", 915, 412, 2.625f, {0, 47, 21, 47}},
};

constexpr float kMinTextCss = 12, kMinTargetCss = 44;
constexpr float kSlack = 0.01f;  // CSS pixels of rounding

bool overlaps(const ScreenRect& a, const ScreenRect& b) {
    const float ix = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
    const float iy = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
    return ix > 0.5f && iy > 0.5f;
}
bool inside(const ScreenRect& in, const ScreenRect& out, float slack) {
    return in.x >= out.x - slack && in.y >= out.y - slack && in.x + in.w <= out.x + out.w + slack &&
           in.y + in.h <= out.y + out.h + slack;
}
bool is_under(const GameObject& o, const GameObject& ancestor) {
    for (const GameObject* p = &o; p; p = p->parent())
        if (p == &ancestor) return true;
    return false;
}
bool bound(const Button* b) { return b && b->alive() && !(b->component.empty() && b->handler.empty()); }
std::string text_of(const GameObject& o) {
    const Text* t = o.get<Text>();
    return t ? " \"" + t->text + "\"" : "";
}

// Measures labels with the painter's own fonts, on a software renderer.
class LabelWidths {
public:
    LabelWidths()
        : surface_(SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_ARGB8888)),
          renderer_(surface_ ? SDL_CreateSoftwareRenderer(surface_.get()) : nullptr),
          text_(std::make_unique<TextRenderer>(renderer_.get())) {}
    // Width in pixels of a one-line label at `px`; 0 when there are no fonts.
    float width(const std::string& label, float px) {
        const TextTexture* t = text_->texture(label, static_cast<int>(std::lround(px)), FontFace::Bold);
        return t ? static_cast<float>(t->w) : 0;
    }

private:
    sdl::SurfacePtr surface_;
    sdl::RendererPtr renderer_;
    std::unique_ptr<TextRenderer> text_;
};

// Every fault of the active UI on `screen`, one line each.
std::vector<std::string> layout_faults(Scene& scene, const ScreenMetrics& screen, LabelWidths& labels) {
    std::vector<std::string> faults;
    const float css = screen.pixel_ratio, scale = ui_scale(screen);
    const ScreenRect safe = screen.safe_rect();
    const ScreenRect whole{0, 0, static_cast<float>(screen.width), static_cast<float>(screen.height)};
    const std::vector<GameObject*> order = ui_draw_order(scene);
    std::vector<std::pair<GameObject*, ScreenRect>> buttons;
    for (GameObject* o : order) {
        const ScreenRect r = o->get<UIRect>()->screen_rect(screen);
        // A backdrop that covers the whole screen (the pause dim, a card's shade) is no target.
        if (bound(o->get<Button>()) && !inside(whole, r, 0)) buttons.emplace_back(o, r);
    }
    auto fault = [&](const GameObject& o, const std::string& what) {
        faults.push_back(o.path() + text_of(o) + ": " + what);
    };
    for (GameObject* o : order) {
        const ScreenRect r = o->get<UIRect>()->screen_rect(screen);
        const std::vector<Text*> texts = o->get_all<Text>();
        const bool shows_text =
            std::any_of(texts.begin(), texts.end(), [](const Text* t) { return t->alive() && !t->text.empty(); });
        for (const Text* t : texts) {
            if (!t->alive() || t->text.empty()) continue;
            const float px = t->font_size * scale;
            if (px / css < kMinTextCss - kSlack) fault(*o, "text " + std::to_string(px / css) + " CSS px high");
            // A label wider than its box is drawn smaller, so it must fit at a readable size.
            float wide = 0;
            std::istringstream lines(t->text);
            for (std::string line; std::getline(lines, line);) wide = std::max(wide, labels.width(line, px));
            if (wide > r.w + 1 && px * r.w / wide / css < kMinTextCss - kSlack)
                fault(*o, "too wide for its box: drawn at " + std::to_string(px * r.w / wide / css) + " CSS px");
        }
        const bool target = std::any_of(buttons.begin(), buttons.end(), [&](const auto& b) { return b.first == o; });
        if (target && (r.w / css < kMinTargetCss - kSlack || r.h / css < kMinTargetCss - kSlack))
            fault(*o, "target " + std::to_string(r.w / css) + " x " + std::to_string(r.h / css) + " CSS px");
        if ((target || shows_text) && !inside(r, safe, kSlack * css)) fault(*o, "outside the safe area");
        if (!shows_text && !target) continue;
        // Nothing to read or tap under a button of its own layer (an overlay covers what is below
        // it on purpose), unless it is part of that button.
        for (const auto& [b, br] : buttons) {
            if (b == o || is_under(*o, *b) || is_under(*b, *o) || ui_layer(*b) != ui_layer(*o)) continue;
            if (overlaps(r, br)) fault(*o, "under the button " + b->path());
        }
    }
    return faults;
}

std::string joined(const std::vector<std::string>& lines) {
    std::ostringstream out;
    for (const std::string& l : lines) out << "\n  " << l;
    return out.str();
}

// The shipped screens a player meets, each brought up from a fresh start.
struct ShippedState {
    const char* name;
    std::function<bool(ShippedScene&)> reach;
};

bool shown(ShippedScene& s, const char* path) {
    const GameObject* o = s.scene().find_path(path);
    return o && o->active();
}

// A phone's browser: it vibrates and offers full screen, so the pause overlay shows its switches.
struct PhoneDevice : DeviceFeatures {
    bool can_vibrate() const override { return true; }
    bool fullscreen_offered() const override { return true; }
};

const ShippedState kStates[] = {
    {"fight: HUD, pause button, menu and first hint",
     [](ShippedScene& s) {
         s.at("bot").set_active(false);
         s.seconds(2);
         return shown(s, "first_hint") && shown(s, "menu/shop") && shown(s, "hud/pause");
     }},
    {"fight of a player with a best score: rate and promotion offers",
     [](ShippedScene& s) {
         s.prefs->set_int("score_Best", 50);
         s.app->device_settings().set(First_Run_Hint::kSeenKeys[First_Run_Hint::Steer],
                                      1);  // a player who has steered before
         s.load(0);
         s.frames(2);
         return shown(s, "menu/rate") && shown(s, "menu/promo");
     }},
    {"pause overlay with the vibration switch and full screen",
     [](ShippedScene& s) {
         s.at("bot").set_active(false);
         s.frames(2);
         s.input.space_down = true;
         s.frames(2);
         return shown(s, "pause/panel") && shown(s, "pause/panel/card/vibration") &&
                shown(s, "pause/panel/card/fullscreen");
     }},
    {"K.O. banner",
     [](ShippedScene& s) {
         s.frames(2);
         s.at("bot").get<Stats>()->hp = 0;
         s.frames(2);
         return shown(s, "ko");
     }},
    // With "Share replay", as the page shows them; the desktop's cards are the same less that button.
    {"game over card",
     [](ShippedScene& s) {
         s.app->set_replay_sharer([] {});
         s.frames(2);
         s.at("player").get<Stats>()->hp = 0;
         return s.until([&] { return shown(s, "game_over/retry") && shown(s, "game_over/share"); }, 2);
     }},
    {"shop",
     [](ShippedScene& s) {
         s.load(1);
         s.frames(2);
         return true;
     }},
    // With "Play online", as the page shows it.
    {"duel",
     [](ShippedScene& s) {
         s.app->set_online_opener([] {});
         s.load(2);
         s.frames(2);
         return shown(s, "hud/pause") && shown(s, "hud/online");
     }},
    {"duel's pause overlay",
     [](ShippedScene& s) {
         s.load(2);
         s.frames(2);
         s.input.taps = {"hud/pause"};
         s.frames(2);
         return shown(s, "pause/panel/card/vibration") && shown(s, "pause/panel/card/fullscreen");
     }},
    {"duel winner screen",
     [](ShippedScene& s) {
         s.app->set_replay_sharer([] {});
         s.load(2);
         s.frames(2);
         // Blue takes two rounds, each reloading the duel, and the third ends the match.
         for (int round = 0; round < 2; ++round) {
             const std::uint64_t loads = s.app->scene_loads();
             s.at("player_1").get<Stats>()->hp = 0;
             if (!s.until([&] { return s.app->scene_loads() == loads + 1; }, 1.5f)) return false;
             s.frames(1);
         }
         s.at("player_1").get<Stats>()->hp = 0;
         return s.until([&] { return shown(s, "duel/panel") && shown(s, "duel/share"); }, 2);
     }},
};

}  // namespace

TEST(PhoneLayout, EveryShippedScreenIsReadableAndTappableAtEveryShape) {
    LabelWidths labels;
    ASSERT_GT(labels.width("Shop", 20), 0) << "no fonts to measure labels with";
    for (const ShippedState& state : kStates) {
        PhoneDevice device;  // declared first: it outlives the app it is lent to
        const auto s = std::make_unique<ShippedScene>();
        s->app->set_device_features(device);
        ASSERT_TRUE(state.reach(*s)) << state.name;
        for (const PhoneScreen& screen : kPhoneScreens) {
            const std::vector<std::string> faults = layout_faults(s->scene(), screen.metrics(), labels);
            EXPECT_TRUE(faults.empty()) << state.name << " on " << screen.name << ":" << joined(faults);
        }
    }
}

TEST(PhoneLayout, TheCardLaysOutFromItsPanelAtEveryShape) {
    for (const PhoneScreen& screen : kPhoneScreens) {
        SCOPED_TRACE(screen.name);
        const ScreenMetrics m = screen.metrics();
        const float css = m.pixel_ratio;
        const CardLayout l = card_layout(m);
        EXPECT_TRUE(inside(l.panel, m.safe_rect(), 0.5f)) << "the card lies in the safe area";
        EXPECT_GE(l.close.w / css, kMinTargetCss);
        EXPECT_GE(l.close.h / css, kMinTargetCss);
        EXPECT_TRUE(inside(l.close, l.panel, 0.5f));
        for (const auto& [name, part] :
             {std::pair{"art", l.art}, {"text", l.text}, {"title", l.title}, {"body", l.body}, {"hint", l.hint}}) {
            EXPECT_TRUE(inside(part, l.panel, 0.5f)) << name << " in the panel";
            EXPECT_FALSE(overlaps(part, l.close)) << name << " under the close button";
            EXPECT_GT(part.w, 0) << name;
            EXPECT_GT(part.h, 0) << name;
        }
        for (const auto& [name, part] : {std::pair{"title", l.title}, {"body", l.body}, {"hint", l.hint}})
            EXPECT_TRUE(inside(part, l.text, 0.5f)) << name << " in the text column";
        EXPECT_FALSE(overlaps(l.art, l.text));
        EXPECT_FALSE(overlaps(l.title, l.body));
        EXPECT_FALSE(overlaps(l.body, l.hint));
        for (const auto& [name, px] :
             {std::pair{"title", l.title_px}, {"body", l.body_px}, {"hint", l.hint_px}, {"tag", l.tag_px}})
            EXPECT_GE(px / css, kMinTextCss - kSlack) << name;
        EXPECT_LE(l.body_px * 1.2f, l.body.h + 0.5f) << "at least one body line fits its box";
        if (m.portrait())
            EXPECT_GE(l.text.y, l.art.y + l.art.h) << "portrait stacks the text under the picture";
        else
            EXPECT_GE(l.text.x, l.art.x + l.art.w) << "landscape puts the text beside the picture";
    }
}

TEST(PhoneLayout, TheSavingWarningIsReadableAndClearOfTheNotch) {
    // A portrait phone of 360x640 CSS pixels at 2 with a 40 px notch: the banner starts below the
    // notch, wraps inside the screen, and its text is at least 13 CSS pixels high.
    const ScreenMetrics m = PhoneScreen{"notched", 360, 640, 2, {40, 0, 0, 0}}.metrics();
    DrawList list;
    list.screen = m;
    list.warning = "Progress is not being saved right now: this device's storage is full or blocked.";
    OffscreenVideo video(m.width, m.height);
    video.present(list);
    const SDL_Surface* s = video.surface();
    auto red = [&](int x, int y) {
        const auto v = *reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4);
        return (v >> 16 & 255) > 150 && (v >> 8 & 255) < 60 && (v & 255) < 60;
    };
    int top = -1, bottom = -1, left = m.width, right = -1;
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x)
            if (red(x, y)) {
                if (top < 0) top = y;
                bottom = y;
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_GE(top, 0) << "no banner";
    EXPECT_GE(static_cast<float>(top), m.insets.top) << "the banner lies under the notch";
    EXPECT_GT(left, 0) << "the banner runs off the left edge";
    EXPECT_LT(right, m.width - 1) << "the banner runs off the right edge";
    // Two lines or more of at least 13 CSS pixels: the text wrapped rather than shrank.
    EXPECT_GT(static_cast<float>(bottom - top), 2 * 13 * m.pixel_ratio);
}
