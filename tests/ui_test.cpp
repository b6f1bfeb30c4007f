// UI layout across screen shapes, draw collection order, hit testing, and button bindings.
#include "platform/services/ui.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "test_support.hpp"

using namespace ragbrawl;

namespace {

// A handler target for bindings: counts taps; one step faults on a missing reference.
class Tap_Probe : public Component {
public:
    // Bindings name the class by this string: the buttons below and the JSON in
    // SceneDataWithABadBindingIsRejected both spell it "Tap_Probe".
    static constexpr const char* kTypeName = "Tap_Probe";
    std::int32_t taps = 0;
    // Stays 0 as long as Faulty_Tap stops at its dereference.
    std::int32_t after_fault = 0;
    // No test assigns this, so the reference is empty whenever Faulty_Tap follows it.
    Ref<Text> label;

    // What is declared here decides what a button may call. Only names given to step can serve as
    // handlers; "taps" is given to field, so binding a button to it has to be refused.
    template <class V>
    void describe(V& v) {
        v.field("taps", taps);
        v.field("after_fault", after_fault);
        v.field("label", label);
        v.step("Probe_Tap", &Tap_Probe::Probe_Tap);
        v.step("Faulty_Tap", &Tap_Probe::Faulty_Tap);
    }
    void Probe_Tap() { ++taps; }
    // The two counters sit on either side of the dereference: taps shows the body was entered,
    // after_fault shows whether it went on past the missing label.
    void Faulty_Tap() {
        ++taps;
        label->set_text("unreachable");
        ++after_fault;
    }
};

struct UiWorld : TestWorld {
    // Registration makes the class known by name, which loading it from scene data and validating
    // a binding to it depend on.
    UiWorld() { registry.add<Tap_Probe>(); }

    // Anchor is a fraction of the parent's rectangle and pivot a fraction of the object's own,
    // while offset and size are in reference pixels. The portrait fields are left alone, so a
    // rectangle made here uses the same placement in both orientations unless the test sets them.
    UIRect& rect(GameObject& o, Vec2 anchor, Vec2 pivot, Vec2 offset, Vec2 size, int order = 0) {
        UIRect& r = o.add<UIRect>();
        r.anchor = anchor;
        r.pivot = pivot;
        r.offset = offset;
        r.size = size;
        r.order = order;
        return r;
    }
    // Adds the Button alone. Tests that look a button up by screen position must also give the
    // object a rectangle; those that call tap directly need none.
    Button& button(GameObject& o, GameObject& target, std::string component, std::string handler) {
        Button& b = o.add<Button>();
        b.target = &target;
        b.component = std::move(component);
        b.handler = std::move(handler);
        return b;
    }
    // Looks for a substring in the lines the app's log holds, so a match may come from an earlier
    // step of the same test. Cases that must not see each other's lines need a world of their own.
    bool logged(const std::string& part) const {
        const auto& lines = app->log_lines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }
};

// The tolerance absorbs float rounding in scales such as 0.8. EXPECT rather than ASSERT lets one
// run report each side that is off, labelled with what was measured.
void expect_rect(const ScreenRect& got, ScreenRect want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-3) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3) << what;
    EXPECT_NEAR(got.w, want.w, 1e-3) << what;
    EXPECT_NEAR(got.h, want.h, 1e-3) << what;
}

// One screen shape with the results expected on it; the rectangles are in screen pixels, with the
// scale already applied.
struct Screen {
    const char* name;
    int w, h;
    float scale;
    ScreenRect top_left, bottom_right, centre, nested;
};

// Hand-computed: top_left at offset (20, 10) size 200x60; bottom_right mirrored at (-20, -10);
// centre 400x100 at the middle; nested: 100x50 in the top-right corner of a centred 600x400
// panel, 10 in from each edge.
const std::vector<Screen> kScreens = {
    {"16:9 reference",
     1280,
     720,
     1,
     {20, 10, 200, 60},
     {1060, 650, 200, 60},
     {440, 310, 400, 100},
     {830, 170, 100, 50}},
    {"16:9 full HD",
     1920,
     1080,
     1.5f,
     {30, 15, 300, 90},
     {1590, 975, 300, 90},
     {660, 465, 600, 150},
     {1245, 255, 150, 75}},
    {"4:3 tablet", 1024, 768, 0.8f, {16, 8, 160, 48}, {848, 712, 160, 48}, {352, 344, 320, 80}, {664, 232, 80, 40}},
    {"tall phone landscape",
     2340,
     1080,
     1.5f,
     {30, 15, 300, 90},
     {2010, 975, 300, 90},
     {870, 465, 600, 150},
     {1455, 255, 150, 75}},
    // Portrait fits a 720 x 1280 reference screen.
    {"tall phone portrait",
     1080,
     2340,
     1.5f,
     {30, 15, 300, 90},
     {750, 2235, 300, 90},
     {240, 1095, 600, 150},
     {825, 885, 150, 75}},
    // Below the smallest supported page the scale stays at half a pixel a reference pixel.
    {"tiny window", 320, 180, 0.5f, {10, 5, 100, 30}, {210, 145, 100, 30}, {60, 65, 200, 50}, {255, -5, 50, 25}},
};

}  // namespace

// An edge is parent origin + anchor * parent size + scale * (offset - pivot * size). On 1024x768
// the scale is min(1024/1280, 768/720) = 0.8. The panel is then 480x320 at (272, 224), and the
// corner's x is 752 - 8 - 80 = 664, its y 224 + 8 = 232.
TEST(UiLayout, AnchoredRectsScaleUniformlyAcrossScreenShapes) {
    UiWorld w;
    UIRect& tl = w.rect(w.make("tl"), {0, 0}, {0, 0}, {20, 10}, {200, 60});
    UIRect& br = w.rect(w.make("br"), {1, 1}, {1, 1}, {-20, -10}, {200, 60});
    UIRect& c = w.rect(w.make("c"), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 100});
    GameObject& panel = w.make("panel");
    w.rect(panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 400});
    // Anchor and pivot (1, 0) pin this object's top-right corner to the panel's, so a negative x
    // offset moves it inwards. It is the case that shows a child measured from its parent's
    // rectangle and not from the screen.
    UIRect& corner = w.rect(w.make("corner", &panel), {1, 0}, {1, 0}, {-10, 10}, {100, 50});

    // The screen size is an argument of screen_rect, so the same objects serve for each shape and
    // nothing has to be rebuilt between them.
    for (const Screen& s : kScreens) {
        EXPECT_FLOAT_EQ(ui_scale(s.w, s.h), s.scale) << s.name;
        expect_rect(tl.screen_rect(s.w, s.h), s.top_left, std::string(s.name) + " top-left");
        expect_rect(br.screen_rect(s.w, s.h), s.bottom_right, std::string(s.name) + " bottom-right");
        expect_rect(c.screen_rect(s.w, s.h), s.centre, std::string(s.name) + " centre");
        expect_rect(corner.screen_rect(s.w, s.h), s.nested, std::string(s.name) + " nested");
    }
}

// The sibling "outer" is a decoy: if the lookup took some other rectangle in place of the missing
// parent one, the result would differ. Measured from the screen, the inner square starts at 1280 -
// 100 = 1180 and 720 - 100 = 620.
TEST(UiLayout, ParentWithoutRectAnchorsToTheScreen) {
    UiWorld w;
    GameObject& group = w.make("group");  // a plain grouping object, no UIRect
    w.rect(w.make("outer"), {0, 0}, {0, 0}, {500, 500}, {10, 10});
    UIRect& r = w.rect(w.make("inner", &group), {1, 1}, {1, 1}, {0, 0}, {100, 100});
    expect_rect(r.screen_rect(1280, 720), {1180, 620, 100, 100}, "inner");
    // A degenerate screen gives empty rectangles rather than garbage.
    for (auto [sw, sh] : {std::pair{0, 720}, std::pair{-5, -5}, std::pair{1280, 0}}) {
        // One side of zero is enough to make the whole rectangle empty, and negative sizes are
        // treated alike. The position must still be finite and not negative, so that a division by
        // a zero scale would show up here.
        const ScreenRect e = r.screen_rect(sw, sh);
        EXPECT_EQ(e.w, 0) << sw << "x" << sh;
        EXPECT_EQ(e.h, 0) << sw << "x" << sh;
        EXPECT_TRUE(std::isfinite(e.x) && std::isfinite(e.y)) << sw << "x" << sh;
        EXPECT_GE(e.x, 0);
        EXPECT_GE(e.y, 0);
    }
}

namespace {

// Insets are listed top, right, bottom, left, in screen pixels. The metrics start from the plain
// ones for the size, and the ratio and insets then replace what plain had set.
ScreenMetrics screen_of(int w, int h, float ratio, ScreenInsets insets = {}) {
    ScreenMetrics s = ScreenMetrics::plain(w, h);
    s.pixel_ratio = ratio;
    s.insets = insets;
    return s;
}

struct ScaleCase {
    const char* name;
    ScreenMetrics screen;
    float scale;  // screen pixels per reference pixel
};

}  // namespace

// The scale is the smaller fit of the area inside the insets to 1280x720, or to 720x1280 in
// portrait, but at least half the pixel ratio. For 412x915 with 200 taken off the top, the height
// gives 715/1280 = 0.559 and the width 412/720 = 0.572, so the height decides, and the floor of
// 0.5 is not reached.
TEST(UiLayout, ScaleFitsTheSafeAreaButKeepsHalfACssPixelPerReferencePixel) {
    const ScaleCase cases[] = {
        {"smallest phone portrait, 360x640 CSS at 2", screen_of(720, 1280, 2), 1.0f},
        {"smallest phone landscape, 640x360 CSS at 2", screen_of(1280, 720, 2), 1.0f},
        {"phone portrait 412x915 CSS at 2.625: fits its width", screen_of(1081, 2402, 2.625f), 1081.0f / 720},
        {"phone landscape 915x412 CSS at 2.625: fits its height", screen_of(2402, 1081, 2.625f), 1081.0f / 720},
        {"phone landscape 844x390 CSS at 2: fits its height", screen_of(1688, 780, 2), 780.0f / 720},
        {"high-DPI desktop window", screen_of(2560, 1440, 2), 2.0f},
        {"a notch shrinks a tall screen's fit", screen_of(412, 915, 1, {200, 0, 0, 0}), 715.0f / 1280},
        {"side insets in landscape narrow the fit", screen_of(1280, 720, 1, {0, 200, 0, 200}), 880.0f / 1280},
        {"insets larger than the screen leave the floor", screen_of(640, 360, 1, {500, 0, 500, 0}), 0.5f},
        {"a pixel ratio that is no number reads as 1", screen_of(320, 180, std::nanf("")), 0.5f},
        {"a negative pixel ratio reads as 1", screen_of(320, 180, -3), 0.5f},
    };
    for (const ScaleCase& c : cases) EXPECT_FLOAT_EQ(ui_scale(c.screen), c.scale) << c.name;
    // The floor does not apply to an empty screen: with a ratio of 2 it would give 1, yet the
    // result must be exactly 0.
    EXPECT_EQ(ui_scale(screen_of(0, 720, 2)), 0) << "an empty screen";
}

// Anchors refer to the area left inside the insets, not to the full screen. Both screens are sized
// so that this area gives a scale of 1, which keeps the expected numbers in plain reference
// pixels.
TEST(UiLayout, AnchoredRectsStayOutOfTheInsets) {
    UiWorld w;
    UIRect& tl = w.rect(w.make("tl"), {0, 0}, {0, 0}, {20, 10}, {200, 60});
    UIRect& br = w.rect(w.make("br"), {1, 1}, {1, 1}, {-20, -10}, {200, 60});
    UIRect& c = w.rect(w.make("c"), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 100});
    // A portrait phone with a notch on top and a home bar below, one CSS pixel per pixel.
    const ScreenMetrics notch = screen_of(720, 1400, 1, {60, 0, 40, 0});
    // The width gives 720/720 = 1 and the height (1400 - 100)/1280, slightly more, so the width
    // decides. The rectangles below assume this scale, hence ASSERT.
    ASSERT_FLOAT_EQ(ui_scale(notch), 1.0f);
    expect_rect(tl.screen_rect(notch), {20, 70, 200, 60}, "top-left below the notch");
    // The bottom edge is 1400 - 40 = 1360, and 1360 - 10 - 60 = 1290.
    expect_rect(br.screen_rect(notch), {500, 1290, 200, 60}, "bottom-right above the home bar");
    // The safe area is 1300 tall and starts at 60, so its middle is at 710 and the box begins at
    // 710 - 50 = 660; the middle of the full screen would give 650.
    expect_rect(c.screen_rect(notch), {160, 660, 400, 100}, "centred in the safe area");
    // A landscape phone turned with the notch on the left.
    const ScreenMetrics side = screen_of(1380, 720, 1, {0, 20, 0, 80});
    // The left inset of 80 plus the offset of 20 gives 100. On the right, 1380 - 20 - 20 - 200 =
    // 1140.
    expect_rect(tl.screen_rect(side), {100, 10, 200, 60}, "top-left right of the notch");
    expect_rect(br.screen_rect(side), {1140, 650, 200, 60}, "bottom-right left of the rounded corner");
}

// Each portrait field replaces its ordinary counterpart on its own, and one that is not set falls
// back to it. The fields are lists of floats, so their length has to be validated as well.
TEST(UiLayout, PortraitReplacesOnlyWhatItNames) {
    UiWorld w;
    GameObject& row = w.make("row");
    UIRect& r = w.rect(row, {1, 0}, {1, 0}, {-20, 20}, {300, 100});
    r.portrait_offset = {-20, 140};
    r.portrait_size = {400, 100};
    const ScreenMetrics landscape = ScreenMetrics::plain(1280, 720), portrait = ScreenMetrics::plain(720, 1280);
    expect_rect(r.screen_rect(landscape), {960, 20, 300, 100}, "landscape keeps its own placement");
    // The anchor is still the right edge: 720 - 20 - 400 = 300.
    expect_rect(r.screen_rect(portrait), {300, 140, 400, 100}, "portrait: new offset and size, same anchor");
    r.portrait_anchor = {0, 1};
    r.portrait_pivot = {0, 1};
    // With the bottom-left anchor the positive y offset pushes the box below the screen. Only the
    // arithmetic matters here; layout does not pull it back.
    expect_rect(r.screen_rect(portrait), {-20, 1280 + 140 - 100, 400, 100}, "portrait anchor and pivot");
    EXPECT_EQ(r.size_for(true), (Vec2{400, 100}));
    EXPECT_EQ(r.size_for(false), (Vec2{300, 100}));

    std::string error;
    EXPECT_TRUE(r.validate(error)) << error;
    // One field at a time is given three numbers and then restored, so a rejection can only come
    // from the field under test.
    for (auto* field : {&r.portrait_anchor, &r.portrait_pivot, &r.portrait_offset, &r.portrait_size}) {
        // A copy, because the field is overwritten in place through the pointer.
        const std::vector<float> kept = *field;
        *field = {1, 2, 3};
        // Without this, the text left by the previous field could satisfy the searches below.
        error.clear();
        EXPECT_FALSE(r.validate(error));
        EXPECT_NE(error.find("portrait_"), std::string::npos) << error;
        EXPECT_NE(error.find("two numbers"), std::string::npos) << error;
        *field = kept;
    }
}

// font_px is the font size times the layout scale, while min_px, the size text may shrink to,
// follows the pixel ratio. That floor is capped by the font size itself: at ratio 2 it would be
// 24, but text written at size 10 gets 10.
TEST(UiDraw, FontsFollowThePixelRatioAndShrinkNoSmallerThanTheSmallestText) {
    UiWorld w;
    GameObject& label = w.make("label");
    w.rect(label, {0, 0}, {0, 0}, {0, 0}, {300, 40});
    Text& t = label.add<Text>();
    t.text = "score / best / coins";
    t.font_size = 30;
    DrawList dl;
    collect_ui(w.scene(), screen_of(1081, 2402, 2.625f), dl);  // 412x915 CSS
    ASSERT_EQ(dl.ui_texts.size(), 1u);
    EXPECT_FLOAT_EQ(dl.ui_texts[0].font_px, 30 * 1081.0f / 720);
    EXPECT_FLOAT_EQ(dl.ui_texts[0].min_px, 12 * 2.625f) << "12 CSS pixels";
    t.font_size = 10;  // data smaller than the floor is drawn as written, never grown
    // Makes entry 0 below the one from the second pass.
    dl.clear();
    collect_ui(w.scene(), screen_of(720, 1280, 2), dl);
    EXPECT_FLOAT_EQ(dl.ui_texts[0].font_px, 10);
    EXPECT_FLOAT_EQ(dl.ui_texts[0].min_px, 10);
}

// Siblings are drawn by ascending order value, and a parent comes before its children. Images and
// texts land in separate lists, which say nothing about their order relative to each other, so the
// full sequence is checked through ui_draw_order at the end.
TEST(UiDraw, CollectsInTreeOrderWithSiblingOrderAndScaledFonts) {
    UiWorld w;
    GameObject& back = w.make("back");
    w.rect(back, {0, 0}, {0, 0}, {0, 0}, {1280, 720}, 5);
    back.add<Image>().sprite = "backdrop";
    GameObject& label = w.make("label", &back);
    w.rect(label, {0, 0}, {0, 0}, {10, 20}, {300, 40});
    Text& t = label.add<Text>();
    t.text = "hp 100";
    t.color = {255, 0, 0, 200};
    t.font_size = 40;
    // The data holds alignment as a number; 2 must come out as TextAlign::Right.
    t.align = 2;
    GameObject& front = w.make("front");  // created later, but drawn first: lower order
    w.rect(front, {0, 0}, {0, 0}, {0, 0}, {50, 50}, -1);
    Image& icon = front.add<Image>();
    icon.sprite = "icon_sound_on";
    icon.color = {1, 2, 3, 4};
    GameObject& hidden = w.make("hidden");
    // The highest order value here, so if inactive objects were collected this one would show up
    // last.
    w.rect(hidden, {0, 0}, {0, 0}, {0, 0}, {50, 50}, 9);
    hidden.add<Image>().sprite = "never";
    hidden.set_active(false);

    DrawList dl;
    collect_ui(w.scene(), 1920, 1080, dl);
    ASSERT_EQ(dl.ui_images.size(), 2u);
    EXPECT_EQ(dl.ui_images[0].sprite, "icon_sound_on");
    EXPECT_EQ(dl.ui_images[0].color, (Color32{1, 2, 3, 4}));
    EXPECT_EQ(dl.ui_images[1].sprite, "backdrop");
    expect_rect(dl.ui_images[1].rect, {0, 0, 1920, 1080}, "backdrop");
    ASSERT_EQ(dl.ui_texts.size(), 1u);
    EXPECT_EQ(dl.ui_texts[0].text, "hp 100");
    EXPECT_EQ(dl.ui_texts[0].color, (Color32{255, 0, 0, 200}));
    // The scale at 1920x1080 is 1.5, so 40 becomes 60.
    EXPECT_FLOAT_EQ(dl.ui_texts[0].font_px, 60);
    EXPECT_EQ(dl.ui_texts[0].align, TextAlign::Right);
    expect_rect(dl.ui_texts[0].rect, {15, 30, 450, 60}, "label");

    std::vector<std::string> order;
    // Objects are listed whether they carry an image or a text; the inactive one is left out.
    for (GameObject* o : ui_draw_order(w.scene())) order.push_back(o->name());
    EXPECT_EQ(order, (std::vector<std::string>{"front", "back", "label"}));
}

// The button drawn last among those under the point wins. In reference pixels low covers 0 to 400,
// high 100 to 200 and child 300 to 350, so each probe point below has a known set of candidates.
TEST(UiHitTest, TopmostActiveButtonWins) {
    UiWorld w;
    GameObject& probe = w.make("probe");
    probe.add<Tap_Probe>();
    GameObject& low = w.make("low");
    w.rect(low, {0, 0}, {0, 0}, {0, 0}, {400, 400}, 0);
    Button& low_b = w.button(low, probe, "Tap_Probe", "Probe_Tap");
    GameObject& high = w.make("high");
    w.rect(high, {0, 0}, {0, 0}, {100, 100}, {100, 100}, 1);
    Button& high_b = w.button(high, probe, "Tap_Probe", "Probe_Tap");
    // A child draws over its parent even with a lower order value than the parent's siblings.
    GameObject& child = w.make("child", &low);
    // The -10 ranks the child only among its own siblings; it still comes after low, so it wins at
    // (320, 320).
    w.rect(child, {0, 0}, {0, 0}, {300, 300}, {50, 50}, -10);
    Button& child_b = w.button(child, probe, "Tap_Probe", "Probe_Tap");

    EXPECT_EQ(button_at(w.scene(), {150, 150}, 1280, 720), &high_b);
    EXPECT_EQ(button_at(w.scene(), {50, 50}, 1280, 720), &low_b);
    EXPECT_EQ(button_at(w.scene(), {320, 320}, 1280, 720), &child_b);
    EXPECT_EQ(button_at(w.scene(), {500, 500}, 1280, 720), nullptr);
    // Scaled screen: the same point in reference pixels moves with the scale.
    EXPECT_EQ(button_at(w.scene(), {225, 225}, 1920, 1080), &high_b);
    // At a scale of 1.5 high begins at 150, so 140 misses it, although the same point would hit it
    // on 1280x720.
    EXPECT_EQ(button_at(w.scene(), {140, 140}, 1920, 1080), &low_b);
    EXPECT_EQ(button_at(w.scene(), {150, 150}, 1920, 1080), &high_b);  // edges belong to the rect

    // An inactive button does not block the one beneath it.
    high.set_active(false);
    EXPECT_EQ(button_at(w.scene(), {150, 150}, 1280, 720), &low_b);
    // No frame runs before the checks below, so the objects have not been through the end-of-frame
    // removal yet. The child was not destroyed by name but must go out of reach with its parent.
    w.scene().destroy(low);  // queued: already out of reach of taps
    EXPECT_EQ(button_at(w.scene(), {50, 50}, 1280, 720), nullptr);
    EXPECT_EQ(button_at(w.scene(), {320, 320}, 1280, 720), nullptr);
}

// Covers the two ways to a handler: a direct call to tap, and an object path handed over by the
// input service during a frame.
TEST(UiButton, TapRunsTheBoundHandlerAndPlaysTheClick) {
    UiWorld w;
    GameObject& probe_obj = w.make("probe");
    Tap_Probe& probe = probe_obj.add<Tap_Probe>();
    GameObject& menu = w.make("menu");
    GameObject& btn = w.make("button", &menu);
    w.rect(btn, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100});
    Button& b = w.button(btn, probe_obj, "Tap_Probe", "Probe_Tap");
    b.click_clip = "tap_1";

    EXPECT_TRUE(b.tap());
    EXPECT_EQ(probe.taps, 1);
    // ASSERT, because the next line reads the first element.
    ASSERT_EQ(w.audio.plays.size(), 1u);
    EXPECT_EQ(w.audio.plays[0].clip, "tap_1");

    // Through the frame loop, by object path as input delivers it.
    w.input.taps = {"menu/button"};
    w.frames(1);
    EXPECT_EQ(probe.taps, 2);
    w.frames(1);  // taps do not repeat
    EXPECT_EQ(probe.taps, 2);

    b.click_clip.clear();  // a silent button
    EXPECT_TRUE(b.tap());
    EXPECT_EQ(probe.taps, 3);
    // Two clicks for three taps: the direct one and the one through the frame loop; the silent tap
    // added none.
    EXPECT_EQ(w.audio.plays.size(), 2u);
}

// Each way a binding can fail to resolve must make tap return false, run no handler, play no click
// and log a line that names the button.
TEST(UiButton, UnresolvedBindingsAreLoggedAndRunNothing) {
    struct Bad {
        const char* component;
        const char* handler;
        bool drop_target;
        const char* log_part;
    };
    const std::vector<Bad> cases = {
        {"No_Such_Class", "Probe_Tap", false, "no No_Such_Class component"},
        {"Tap_Probe", "Missing_Tap", false, "has no step \"Missing_Tap\""},
        {"Text", "Probe_Tap", false, "no Text component"},
        {"Tap_Probe", "Probe_Tap", true, "target object of Tap_Probe.Probe_Tap is missing"},
        {"", "", false, "no handler bound"},
    };
    // A new world for each case keeps the log and the counters free of the previous case.
    for (const Bad& c : cases) {
        UiWorld w;
        GameObject& probe_obj = w.make("probe");
        Tap_Probe& probe = probe_obj.add<Tap_Probe>();
        GameObject& btn = w.make("button");
        Button& b = w.button(btn, probe_obj, c.component, c.handler);
        // The helper has already set a target, so this case has to take it away again.
        if (c.drop_target) b.target = ObjRef{};
        EXPECT_FALSE(b.tap()) << c.log_part;
        EXPECT_EQ(probe.taps, 0) << c.log_part;
        EXPECT_TRUE(w.audio.plays.empty()) << c.log_part;
        EXPECT_TRUE(w.logged(c.log_part)) << c.log_part;
        EXPECT_TRUE(w.logged("\"button\"")) << "the log names the button: " << c.log_part;
    }
}

TEST(UiButton, TargetDestroyedLaterIsContained) {
    UiWorld w;
    GameObject& probe_obj = w.make("probe");
    GameObject& btn = w.make("button");
    probe_obj.add<Tap_Probe>();
    Button& b = w.button(btn, probe_obj, "Tap_Probe", "Probe_Tap");
    w.scene().destroy(probe_obj);
    // Destruction is queued, so a frame has to pass before the target is really gone.
    w.frames(1);
    w.input.taps = {"button"};
    // The tap is delivered in these frames; the missing target must be logged without upsetting
    // the loop.
    w.frames(2);
    EXPECT_TRUE(w.logged("target object of Tap_Probe.Probe_Tap is missing"));
    EXPECT_FALSE(b.tap());
}

// The return value of tap tells whether the binding resolved, not whether the handler finished.
// Changes made before the fault are kept, not rolled back.
TEST(UiButton, FaultInHandlerIsContainedAndWorkDoneStays) {
    UiWorld w;
    GameObject& probe_obj = w.make("probe");
    Tap_Probe& probe = probe_obj.add<Tap_Probe>();
    Button& b = w.button(w.make("button"), probe_obj, "Tap_Probe", "Faulty_Tap");
    EXPECT_TRUE(b.tap());  // the binding resolved; the handler itself stopped at the gap
    EXPECT_EQ(probe.taps, 1);
    EXPECT_EQ(probe.after_fault, 0);
    EXPECT_TRUE(w.logged("Tap_Probe.Faulty_Tap"));
    w.frames(3);  // the world carries on
    // A fault does not disable the button: the second tap runs the handler again up to the same
    // point.
    EXPECT_TRUE(b.tap());
    EXPECT_EQ(probe.taps, 2);
}

TEST(UiButton, InactiveOrRemovedButtonsTakeNoTaps) {
    UiWorld w;
    GameObject& probe_obj = w.make("probe");
    Tap_Probe& probe = probe_obj.add<Tap_Probe>();
    GameObject& panel = w.make("panel");
    Button& b = w.button(w.make("button", &panel), probe_obj, "Tap_Probe", "Probe_Tap");
    // Only the parent is switched off; that alone must make the button refuse taps.
    panel.set_active(false);
    EXPECT_FALSE(b.tap());
    // Switched back on so that the next refusal can only be due to the destruction.
    panel.set_active(true);
    w.scene().destroy(panel);  // the button goes with its parent at the end of the frame
    EXPECT_FALSE(b.tap());
    EXPECT_EQ(probe.taps, 0);
}

// Checks the binding without tapping it. A completely empty binding is accepted, but one that is
// only partly filled in is an error, and the message has to name the part at issue.
TEST(UiButton, ValidateNamesTheUnknownClassOrStep) {
    struct Binding {
        const char* component;
        const char* handler;
        bool has_target;
        bool ok;
        std::vector<std::string> names;  // what the message must mention
    };
    const std::vector<Binding> cases = {
        {"Tap_Probe", "Probe_Tap", true, true, {}},
        {"", "", false, true, {}},  // decorative
        {"Nope_UI", "Probe_Tap", true, false, {"Nope_UI", "unknown component class"}},
        {"Tap_Probe", "Nope_Tap", true, false, {"Nope_Tap", "Tap_Probe", "not a step"}},
        {"Tap_Probe", "taps", true, false, {"taps"}},  // a field is not a handler
        {"Tap_Probe", "", true, false, {"Tap_Probe", "no handler"}},
        {"", "Probe_Tap", true, false, {"Probe_Tap", "no component"}},
        {"Tap_Probe", "Probe_Tap", false, false, {"no target"}},
        {"Text", "Probe_Tap", true, false, {"Probe_Tap", "Text"}},
    };
    for (const Binding& c : cases) {
        UiWorld w;
        GameObject& probe_obj = w.make("probe");
        probe_obj.add<Tap_Probe>();
        // The button helper is not used, since it sets a target in each case.
        Button& b = w.make("button").add<Button>();
        if (c.has_target) b.target = &probe_obj;
        b.component = c.component;
        b.handler = c.handler;
        std::string error;
        EXPECT_EQ(b.validate(error), c.ok) << c.component << "." << c.handler << ": " << error;
        for (const std::string& n : c.names) EXPECT_NE(error.find(n), std::string::npos) << error << " lacks " << n;
    }
}

TEST(UiButton, SceneDataWithABadBindingIsRejected) {
    // The names are pasted into the JSON unescaped, so they must not contain quotes or
    // backslashes. The button sits under "menu", which makes its path "menu/button".
    auto scene_with = [](const std::string& component, const std::string& handler) {
        return R"({"objects": [
            {"name": "probe", "components": [{"type": "Tap_Probe"}]},
            {"name": "menu", "children": [
              {"name": "button", "components": [
                {"type": "UIRect"},
                {"type": "Button", "target": "probe", "component": ")" +
               component + R"(", "handler": ")" + handler + R"("}]}]}]})";
    };
    {
        // The control case: the same scene with a good binding loads and works, so the rejections
        // below are due to the names alone.
        UiWorld w;
        Scene& s = w.load(scene_with("Tap_Probe", "Probe_Tap"));
        w.input.taps = {"menu/button"};
        w.frames(1);
        EXPECT_EQ(s.find_path("probe")->get<Tap_Probe>()->taps, 1);
    }
    struct Bad {
        const char* component;
        const char* handler;
        std::vector<std::string> names;
    };
    // The message must also give the button's path, so that the faulty object can be found in the
    // scene data.
    for (const Bad& c : {Bad{"Nope_UI", "Probe_Tap", {"Nope_UI", "menu/button"}},
                         Bad{"Tap_Probe", "Nope_Tap", {"Nope_Tap", "Tap_Probe", "menu/button"}}}) {
        UiWorld w;
        try {
            w.load(scene_with(c.component, c.handler));
            // Reached only if load did not throw. ADD_FAILURE records the failure and lets the
            // loop go on to the next case.
            ADD_FAILURE() << c.component << "." << c.handler << " was accepted";
        } catch (const SceneError& e) {
            const std::string msg = e.what();
            for (const std::string& n : c.names) EXPECT_NE(msg.find(n), std::string::npos) << msg << " lacks " << n;
        }
    }
}
