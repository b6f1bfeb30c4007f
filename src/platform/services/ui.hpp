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

// Layout is authored for a 1280 x 720 reference screen and scaled uniformly to fit.
inline constexpr float kUiReferenceWidth = 1280;
inline constexpr float kUiReferenceHeight = 720;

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

    template <class V>
    void describe(V& v) {
        v.field("anchor", anchor);
        v.field("pivot", pivot);
        v.field("offset", offset);
        v.field("size", size);
        v.field("order", order);
        v.field("layer", layer);
    }
    // Screen rectangle for a screen of w x h pixels.
    ScreenRect screen_rect(int w, int h) const;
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

// Uniform scale from the reference layout to a w x h screen: min(w / 1280, h / 720); 0 for an
// empty screen.
float ui_scale(int width, int height);
bool rect_contains(const ScreenRect& r, Vec2 point);
// Active objects carrying a UIRect, in draw order: tree order, siblings by UIRect order (stable).
std::vector<GameObject*> ui_draw_order(Scene& scene);

// The layer an object's UI draws on: the highest layer on its chain of UI rects.
std::int32_t ui_layer(const GameObject& obj);
// Topmost active button whose rectangle holds the screen point, or nullptr.
Button* button_at(Scene& scene, Vec2 point, int width, int height);
// Topmost active button that names `key` in its key field, or nullptr.
Button* button_for_key(Scene& scene, std::string_view key);
// UI images and texts of the scene's active UI objects, laid out for w x h pixels.
void collect_ui(Scene& scene, int width, int height, DrawList& out);

}  // namespace ragbrawl
