/*
 * Lays out nested rectangles in screen pixels, turns their images and texts into draw list
 * entries, and finds and runs buttons. Drawing and pointing both build on ui_draw_order,
 * screen_rect and ui_layer, which keeps what the player sees in step with what a tap hits:
 * collect_ui walks the order forwards, the button searches walk it backwards. Nothing is cached
 * here, so each call reflects the scene as it is at that moment. Button::validate checks a binding
 * by the same lookups that Button::tap repeats when it runs.
 */
#include "platform/services/ui.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/core/host.hpp"
#include "platform/device/backend.hpp"

namespace ragbrawl {

namespace {

// An override of any length but two falls back to the landscape value, so the indexing never runs
// past a short list.
Vec2 pick(const Vec2& landscape, const std::vector<float>& portrait, bool is_portrait) {
    return is_portrait && portrait.size() == 2 ? Vec2{portrait[0], portrait[1]} : landscape;
}

// A rectangle placed inside `parent`: its pivot sits on the parent's anchor point, moved by the
// offset; offset and size are reference pixels scaled uniformly.
ScreenRect place(const UIRect& r, const ScreenRect& parent, float scale, bool portrait) {
    const Vec2 anchor = pick(r.anchor, r.portrait_anchor, portrait);
    const Vec2 pivot = pick(r.pivot, r.portrait_pivot, portrait);
    const Vec2 offset = pick(r.offset, r.portrait_offset, portrait);
    const Vec2 size = r.size_for(portrait);
    ScreenRect out;
    out.w = size.x * scale;
    out.h = size.y * scale;
    // With a parent 1280 wide at x 0, scale 1, anchor 0.5, pivot 0.5, offset 0 and width 200, x is
    // 0 + 640 + 0 - 100 = 540, which centres the rectangle. The pivot term uses the size already
    // scaled.
    out.x = parent.x + anchor.x * parent.w + offset.x * scale - pivot.x * out.w;
    out.y = parent.y + anchor.y * parent.h + offset.y * scale - pivot.y * out.h;
    return out;
}

// A rectangle that is no longer alive counts as missing, so callers need only the null check.
const UIRect* live_rect(const GameObject& obj) {
    const UIRect* r = obj.get<UIRect>();
    return r && r->alive() ? r : nullptr;
}

// An object whose subtree is queued for destruction is already gone as far as taps go.
bool being_removed(const GameObject& obj) {
    for (const GameObject* o = &obj; o; o = o->parent())
        if (o->destroy_pending()) return true;
    return false;
}

// Objects without a live rectangle sort as order 0, and equal orders keep their incoming sequence:
// orders 1, none, -1, 0 become -1, none, 0, 1.
void sort_siblings(std::vector<GameObject*>& objs) {
    std::stable_sort(objs.begin(), objs.end(), [](const GameObject* a, const GameObject* b) {
        const UIRect* ra = live_rect(*a);
        const UIRect* rb = live_rect(*b);
        return (ra ? ra->order : 0) < (rb ? rb->order : 0);
    });
}

TextAlign to_align(int a) {
    switch (a) {
        case 1:
            return TextAlign::Center;
        case 2:
            return TextAlign::Right;
        // Out-of-range values also end up here.
        default:
            return TextAlign::Left;
    }
}

// Returns the first live match in the object's component order, so a second component of the same
// class is never reached.
Component* find_component(const Scene& scene, const GameObject& obj, const std::string& type_name) {
    for (SlotId id : obj.component_ids()) {
        Component* c = scene.component_at(id);
        if (c && c->alive() && c->type().name == type_name) return c;
    }
    return nullptr;
}

std::string in_quotes(const std::string& s) { return "\"" + s + "\""; }

// A ratio that is not a positive number (a broken page) reads as one pixel per CSS pixel.
float screen_ratio(const ScreenMetrics& s) {
    return s.pixel_ratio > 0 && std::isfinite(s.pixel_ratio) ? s.pixel_ratio : 1.0f;
}

}  // namespace

float ui_scale(const ScreenMetrics& screen) {
    if (screen.width <= 0 || screen.height <= 0) return 0;
    const bool portrait = screen.portrait();
    const float ref_w = portrait ? kUiReferenceHeight : kUiReferenceWidth;
    const float ref_h = portrait ? kUiReferenceWidth : kUiReferenceHeight;
    const ScreenRect safe = screen.safe_rect();
    // The tighter axis decides. A 1920 x 1080 safe area gives min(1.5, 1.5) = 1.5. A 320 x 480
    // portrait one gives min(0.444, 0.375) = 0.375, which the floor lifts to 0.5 at pixel ratio 1,
    // so the reference layout is then larger than the safe area.
    const float fit = std::min(safe.w / ref_w, safe.h / ref_h);
    return std::max(fit, kUiMinScale * screen_ratio(screen));
}

// Left and top edges are inside, right and bottom are not, so two rectangles that share an edge
// never both claim a point on it. An empty rectangle contains nothing.
bool rect_contains(const ScreenRect& r, Vec2 p) {
    return p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h;
}

Vec2 UIRect::size_for(bool portrait) const { return pick(size, portrait_size, portrait); }

bool UIRect::validate(std::string& error) const {
    const std::pair<const char*, const std::vector<float>*> overrides[] = {{"portrait_anchor", &portrait_anchor},
                                                                           {"portrait_pivot", &portrait_pivot},
                                                                           {"portrait_offset", &portrait_offset},
                                                                           {"portrait_size", &portrait_size}};
    for (const auto& [name, values] : overrides) {
        // Rejects the lengths that pick would silently ignore. Only the first bad override is
        // reported.
        if (!values->empty() && values->size() != 2) {
            error = std::string(name) + " needs two numbers (x, y) or none, not " + std::to_string(values->size());
            return false;
        }
    }
    return true;
}

ScreenRect UIRect::screen_rect(const ScreenMetrics& screen) const {
    // Rectangles nest through direct parents that carry a UIRect; the first parent without one
    // puts the chain on the screen.
    std::vector<const UIRect*> chain{this};
    for (const GameObject* o = object().parent(); o; o = o->parent()) {
        const UIRect* r = live_rect(*o);
        if (!r) break;
        chain.push_back(r);
    }
    const float scale = ui_scale(screen);
    const bool portrait = screen.portrait();
    // The chain starts from the safe area, so nothing anchored to an edge lies under a notch.
    ScreenRect rect = screen.safe_rect();
    // The chain was gathered child first, so it is walked in reverse: each placed rectangle
    // becomes the parent of the next, and the last one is this rectangle.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) rect = place(**it, rect, scale, portrait);
    return rect;
}

std::vector<GameObject*> ui_draw_order(Scene& scene) {
    std::vector<GameObject*> out;
    // Iterative pre-order walk, so a deep tree cannot exhaust the stack.
    std::vector<GameObject*> stack = scene.roots();
    sort_siblings(stack);
    // The stack is popped from the back, so siblings go on reversed to come off in sorted order.
    std::reverse(stack.begin(), stack.end());
    while (!stack.empty()) {
        GameObject* obj = stack.back();
        stack.pop_back();
        // Skipping here also drops the whole subtree, because the children are never pushed.
        if (!obj->active()) continue;
        // An object without a rectangle is left out, but its children are still visited.
        if (live_rect(*obj)) out.push_back(obj);
        std::vector<GameObject*> kids = obj->children();
        sort_siblings(kids);
        stack.insert(stack.end(), kids.rbegin(), kids.rend());
    }
    return out;
}

std::int32_t ui_layer(const GameObject& obj) {
    // Starting from 0 means a negative layer has no effect. A label on layer 0 inside a panel on
    // layer 5 gets 5.
    std::int32_t layer = 0;
    for (const GameObject* o = &obj; o; o = o->parent()) {
        const UIRect* r = live_rect(*o);
        if (!r) break;
        layer = std::max(layer, r->layer);
    }
    return layer;
}

Button* button_at(Scene& scene, Vec2 point, const ScreenMetrics& screen) {
    std::vector<GameObject*> order = ui_draw_order(scene);
    Button* top = nullptr;
    std::int32_t top_layer = 0;
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        GameObject* obj = *it;
        Button* b = obj->get<Button>();
        if (!b || !b->alive() || being_removed(*obj)) continue;
        const std::int32_t layer = ui_layer(*obj);
        // Within one layer the first hit of the backward walk is the topmost, so only a strictly
        // higher layer may replace it. Testing this first also avoids laying out rectangles that
        // cannot win.
        if (top && layer <= top_layer) continue;
        // live_rect cannot be null here, since ui_draw_order lists only objects that have one.
        if (rect_contains(live_rect(*obj)->screen_rect(screen), point)) {
            top = b;
            top_layer = layer;
        }
    }
    return top;
}

Button* button_for_key(Scene& scene, std::string_view key) {
    // An empty key would otherwise match every button whose key field is empty.
    if (key.empty()) return nullptr;
    std::vector<GameObject*> order = ui_draw_order(scene);
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        Button* b = (*it)->get<Button>();
        if (b && b->alive() && !being_removed(**it) && b->key == key) return b;
    }
    return nullptr;
}

void collect_ui(Scene& scene, const ScreenMetrics& screen, DrawList& out) {
    const float scale = ui_scale(screen);
    for (GameObject* obj : ui_draw_order(scene)) {
        const ScreenRect rect = live_rect(*obj)->screen_rect(screen);
        const std::int32_t layer = ui_layer(*obj);
        for (Image* img : obj->get_all<Image>())
            if (img->alive()) out.ui_images.push_back(DrawImage{img->sprite, rect, img->color, layer});
        // In the max below, 0 must stay the first argument: std::max returns its first argument
        // when the comparison with NaN is false, so a NaN size becomes 0.
        for (Text* t : obj->get_all<Text>()) {
            if (!t->alive()) continue;
            // A backend must never see a negative or NaN font size.
            const float px = std::max(0.0f, t->font_size * scale);
            // A label shrunk to fit its rect stays readable: no smaller than the smallest text.
            const float min_px = std::min(px, kUiMinTextSize * kUiMinScale * screen_ratio(screen));
            // At scale 1.5 and pixel ratio 1, a font size of 32 gives px 48 and min_px min(48, 24
            // * 0.5) = 12. A text already smaller than 12 keeps its own size as the minimum.
            out.ui_texts.push_back(DrawText{t->text, rect, t->color, px, to_align(t->align), layer, min_px});
        }
    }
}

bool Button::tap() {
    const std::string who = "Button " + in_quotes(object().path());
    if (!object().active()) {
        log(who + ": inactive, tap ignored");
        return false;
    }
    if (being_removed(object())) {
        log(who + ": being removed, tap ignored");
        return false;
    }
    // Only a button with both names empty counts as unbound; one with a single name goes on and
    // fails in a lookup below.
    if (component.empty() && handler.empty()) {
        log(who + ": no handler bound");
        return false;
    }
    const std::string binding = component + "." + handler;
    GameObject* obj = target.get();
    if (!obj) {
        log(who + ": target object of " + binding + " is missing");
        return false;
    }
    Component* c = find_component(scene(), *obj, component);
    if (!c) {
        log(who + ": target " + in_quotes(obj->path()) + " has no " + component + " component for " + binding);
        return false;
    }
    const int step = c->type().find_step(handler);
    if (step < 0) {
        log(who + ": class " + component + " has no step " + in_quotes(handler));
        return false;
    }
    // The click waits until the whole binding has resolved, so a tap that fails makes no sound.
    if (!click_clip.empty()) scene().service<AudioBackend>().play(click_clip, 1.0f, 0);
    scene().run_step(*c, step);
    // True means the step was found and handed to run_step; the outcome of the step itself is not
    // examined.
    return true;
}

bool Button::validate(std::string& error) const {
    if (component.empty() && handler.empty()) return true;
    if (component.empty()) {
        error = "button handler " + in_quotes(handler) + " names no component class";
        return false;
    }
    if (handler.empty()) {
        error = "button bound to component class " + in_quotes(component) + " names no handler step";
        return false;
    }
    // The class and step are checked against the registry before the target, so a misspelt name is
    // reported as such even when the target is missing too.
    const ComponentType* type = scene().host().registry().find(component);
    if (!type) {
        error =
            "button bound to unknown component class " + in_quotes(component) + " (handler " + in_quotes(handler) + ")";
        return false;
    }
    if (type->find_step(handler) < 0) {
        error = "button handler " + in_quotes(handler) + " is not a step of component class " + in_quotes(component);
        return false;
    }
    const GameObject* obj = target.get();
    if (!obj) {
        error = "button bound to " + component + "." + handler + " has no target object";
        return false;
    }
    // Carrying the class by name is not enough: the target needs a live component of it, as in
    // tap.
    if (!find_component(scene(), *obj, component)) {
        error = "button target " + in_quotes(obj->path()) + " has no " + in_quotes(component) +
                " component for handler " + in_quotes(handler);
        return false;
    }
    return true;
}

}  // namespace ragbrawl
