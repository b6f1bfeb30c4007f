// UI model: rectangles anchored to the screen (or their parent rectangle), text labels, images
// and buttons whose tap runs a named handler of a component chosen in scene data.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/core/runtime.hpp"
#include "platform/device/draw_list.hpp"

namespace ragbrawl {

// Layout is authored for a 1280 x 720 reference screen in landscape and a 720 x 1280 one in
// portrait, scaled uniformly to fit the screen's safe area, but never below kUiMinScale CSS
// pixels per reference pixel: so 24 reference pixels of text are at least 12 CSS pixels high and
// an 88 x 88 button is at least 44 x 44 CSS pixels, from a 360 x 640 phone up.
inline constexpr float kUiReferenceWidth = 1280;
inline constexpr float kUiReferenceHeight = 720;
inline constexpr float kUiMinScale = 0.5f;
// The smallest font size and button side the UI data may use, in reference pixels.
inline constexpr float kUiMinTextSize = 24;
inline constexpr float kUiMinTarget = 88;

class UIRect : public Component {
public:
    static constexpr const char* kTypeName = "UIRect";
    Vec2 anchor{0.5f, 0.5f};  // point of the parent rect, 0..1, origin top-left
    Vec2 pivot{0.5f, 0.5f};   // point of this rect placed on the anchor
    Vec2 offset;              // reference pixels, y down
    Vec2 size{200, 60};       // reference pixels
    std::int32_t order = 0;   // draw order among siblings' content
    // Overlays (cards, the pause panel) sit on a higher layer: everything under this rect,
    // texts included, draws over all lower layers and takes taps first. Children inherit it.
    std::int32_t layer = 0;
    // On a portrait screen, each of these that holds two numbers replaces its landscape
    // counterpart; empty keeps it. So portrait can stack what landscape puts side by side.
    std::vector<float> portrait_anchor, portrait_pivot, portrait_offset, portrait_size;

    template <class V>
    void describe(V& v) {
        v.field("anchor", anchor);
        v.field("pivot", pivot);
        v.field("offset", offset);
        v.field("size", size);
        v.field("order", order);
        v.field("layer", layer);
        v.field("portrait_anchor", portrait_anchor);
        v.field("portrait_pivot", portrait_pivot);
        v.field("portrait_offset", portrait_offset);
        v.field("portrait_size", portrait_size);
    }
    bool validate(std::string& error) const override;
    // Screen rectangle on `screen`; one of w x h pixels at one pixel per CSS pixel, no insets.
    ScreenRect screen_rect(const ScreenMetrics& screen) const;
    ScreenRect screen_rect(int w, int h) const { return screen_rect(ScreenMetrics::plain(w, h)); }
    // The size in reference pixels this rect has on a screen of that orientation.
    Vec2 size_for(bool portrait) const;
};

class Text : public Component {
public:
    static constexpr const char* kTypeName = "Text";
    std::string text;
    Color32 color;
    float font_size = 32;  // reference pixels
    int align = 0;         // left, center, right

    template <class V>
    void describe(V& v) {
        static const std::vector<std::string_view> kAlign{"left", "center", "right"};
        v.field("text", text);
        v.field("color", color);
        v.field("font_size", font_size);
        v.choice("align", align, kAlign);
    }
    void set_text(std::string t) { text = std::move(t); }
    void set_color(Color32 c) { color = c; }
};

class Image : public Component {
public:
    static constexpr const char* kTypeName = "Image";
    std::string sprite = "box";
    Color32 color;

    template <class V>
    void describe(V& v) {
        v.field("sprite", sprite);
        v.field("color", color);
    }
    void set_sprite(std::string s) { sprite = std::move(s); }
};

class Button : public Component {
public:
    static constexpr const char* kTypeName = "Button";
    ObjRef target;          // object carrying the handler's component
    std::string component;  // its class name
    std::string handler;    // the named step to run on a tap
    std::string click_clip = "tap_0";
    std::string key;  // the keyboard/controller key that also taps it ("confirm", "sound", ...)

    template <class V>
    void describe(V& v) {
        v.field("target", target);
        v.field("component", component);
        v.field("handler", handler);
        v.field("click_clip", click_clip);
        v.field("key", key);
    }
    // Plays the click and runs the bound handler with fault containment; false (and a log line)
    // if the binding does not resolve, or the button is inactive or queued for destruction.
    bool tap();
    // A binding names a known class, a described step of it, and a target that carries one.
    // An empty `component` and `handler` is an unbound (decorative) button.
    bool validate(std::string& error) const override;
};

// Uniform scale from the reference layout to `screen`, in screen pixels per reference pixel:
// the safe area's fit to the orientation's reference screen, at least kUiMinScale CSS pixels;
// 0 for an empty screen.
float ui_scale(const ScreenMetrics& screen);
inline float ui_scale(int width, int height) { return ui_scale(ScreenMetrics::plain(width, height)); }
bool rect_contains(const ScreenRect& r, Vec2 point);
// Active objects carrying a UIRect, in draw order: tree order, siblings by UIRect order (stable).
std::vector<GameObject*> ui_draw_order(Scene& scene);

// The layer an object's UI draws on: the highest layer on its chain of UI rects.
std::int32_t ui_layer(const GameObject& obj);
// Topmost active button whose rectangle holds the screen point, or nullptr.
Button* button_at(Scene& scene, Vec2 point, const ScreenMetrics& screen);
inline Button* button_at(Scene& scene, Vec2 point, int width, int height) {
    return button_at(scene, point, ScreenMetrics::plain(width, height));
}
// Topmost active button that names `key` in its key field, or nullptr.
Button* button_for_key(Scene& scene, std::string_view key);
// UI images and texts of the scene's active UI objects, laid out for `screen`.
void collect_ui(Scene& scene, const ScreenMetrics& screen, DrawList& out);
inline void collect_ui(Scene& scene, int width, int height, DrawList& out) {
    collect_ui(scene, ScreenMetrics::plain(width, height), out);
}

}  // namespace ragbrawl
