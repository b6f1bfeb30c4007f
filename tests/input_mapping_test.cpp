// Device input to the game's virtual input: made-up SDL events through the SDL backend (names,
// repeats, pointers, controllers, focus loss) and on through the one input mapper (bindings,
// steering, "Fire1", UI keys, the card, touch sticks and the split screen).
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "platform/app/input_mapper.hpp"
#include "platform/sdl/sdl_input.hpp"
#include "platform/services/ui.hpp"
#include "test_support.hpp"

using namespace ragbrawl;

namespace {

// Frame size in pixels for Mapping::map. In a duel the halves meet at x = 640, so the touch tests
// pick their x values around that.
constexpr int kW = 1280, kH = 720;
// One axis of a diagonal of length 1: 0.7071 squared, twice, adds up to 1.
constexpr float kDiag = 0.70710678f;

// A scene with a stick for each of `players` and a button for each UI key, and the mapper over it.
struct Mapping {
    // Members are destroyed in reverse order, so declaring the world first keeps it alive for as
    // long as the mapper that was given its scene.
    TestWorld world;
    InputMapper mapper;

    // The number of Joystick components in the scene decides how input is shared out. With two,
    // the keyboard and the touch screen are split between the players; with one, both halves go to
    // player one.
    explicit Mapping(int players = 2) {
        for (int p = 0; p < players; ++p) world.make("stick_" + std::to_string(p)).add<Joystick>().player = p;
        // The four buttons start at x = 0, 20, 40 and 60 and are 10 by 10 each, so a touch at (2,
        // 2) lands on "button_confirm", while one at y = 400 misses all of them.
        float x = 0;
        for (const char* key : {"confirm", "sound", "volume_down", "volume_up"}) {
            GameObject& o = world.make(std::string("button_") + key);
            UIRect& r = o.add<UIRect>();
            r.anchor = r.pivot = {0, 0};  // along the top edge, where no stick is started
            r.offset = {x, 0};
            r.size = {10, 10};
            x += 20;
            o.add<Button>().key = key;
        }
        // Comes last, so that the mapper is told of the scene once every stick and button is in
        // it.
        mapper.scene_changed(world.scene());
    }
    // Maps one frame. The InputState is new on each call, so anything that carries over between
    // two calls comes from the raw input or from the mapper's own memory, not from the last
    // result. Window commands are dropped unless the caller passes a place for them.
    InputState map(const RawInput& raw, WindowCommands* commands = nullptr) {
        InputState out;
        const WindowCommands c = mapper.map(raw, world.scene(), world.ads, kW, kH, out);
        if (commands) *commands = c;
        return out;
    }
};

// Diagonals go through a square root, so they are compared with a small tolerance; straight
// directions elsewhere in these tests are compared exactly.
void expect_near(Vec2 got, Vec2 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-5f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-5f) << what;
}

// ---- Keys ----

SDL_Event key_event(SDL_Scancode code, bool down, Uint16 mod = KMOD_NONE, bool repeat = false) {
    // Zeroed first, so that the fields not set below hold nothing left over from the stack.
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = SDL_GetKeyFromScancode(code);
    // The modifiers are just what the caller passes. An earlier Alt press does not add KMOD_LALT
    // to the Enter event after it.
    e.key.keysym.mod = mod;
    return e;
}

// One row of the keyboard test: the events of a single frame and all that the frame should give.
// Rows are filled in by position and end in seven bools, so a new field in the middle would shift
// every value after it without a compile error.
struct KeyCase {
    std::string name;
    std::vector<SDL_Event> events;
    Vec2 stick0, stick1;
    bool fire0, fire1, fire2_down, space_down, escape_down, fullscreen, profile;
};

// googletest finds this by argument lookup, so a failing case prints its name instead of the raw
// bytes of the struct.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

// Holds no state of its own; each case builds its own SdlInput and Mapping in the test body, so no
// key stays down from one case to the next.
class KeyMapping : public ::testing::TestWithParam<KeyCase> {};

// The duel's screen (two players): each keyboard half steers its own player.
TEST_P(KeyMapping, GivesTheExpectedFrame) {
    const KeyCase& c = GetParam();
    SdlInput input;
    RawInput raw;
    // All events of a case go into the same RawInput before the one map call, so they count as one
    // frame. A press and its release in that frame must end with the stick at rest.
    for (const auto& e : c.events) input.handle(e, raw, PointerSpace{});
    Mapping m(2);
    WindowCommands commands;
    const InputState got = m.map(raw, &commands);
    expect_near(got.joystick[0], c.stick0, "player 1's steering");
    expect_near(got.joystick[1], c.stick1, "player 2's steering");
    EXPECT_EQ(got.fire1_held[0], c.fire0);
    EXPECT_EQ(got.fire1_held[1], c.fire1);
    EXPECT_EQ(got.fire2_down, c.fire2_down);
    EXPECT_EQ(got.space_down, c.space_down);
    EXPECT_EQ(got.escape_down, c.escape_down);
    EXPECT_EQ(commands.fullscreen_toggle, c.fullscreen);
    EXPECT_EQ(commands.profile_toggle, c.profile);
}

// Steering also holds "Fire1", which is why W and D alone expect fire0 to be true; once A is
// released again, both the stick and the fire button are back at rest. Up is positive y: with A, D
// and S down, x is -1 + 1 = 0 and y is -1, giving (0, -1). The bools after the two sticks are
// fire0, fire1, fire2_down, space_down, escape_down, fullscreen and profile, in that order.
const std::vector<KeyCase> kKeyCases = {
    // Diagonals are as fast as straight lines: (1, 1) would fly sqrt 2 faster and burn more stamina.
    {"w_and_d_steer_up_right_at_full_length",
     {key_event(SDL_SCANCODE_W, true), key_event(SDL_SCANCODE_D, true)},
     {kDiag, kDiag},
     {},
     true,
     false,
     false,
     false,
     false,
     false,
     false},
    {"opposite_keys_cancel",
     {key_event(SDL_SCANCODE_A, true), key_event(SDL_SCANCODE_D, true), key_event(SDL_SCANCODE_S, true)},
     {0, -1},
     {},
     true,
     false,
     false,
     false,
     false,
     false,
     false},
    {"released_key_stops_steering",
     {key_event(SDL_SCANCODE_A, true), key_event(SDL_SCANCODE_A, false)},
     {},
     {},
     false,
     false,
     false,
     false,
     false,
     false,
     false},
    {"arrows_steer_player_two",
     {key_event(SDL_SCANCODE_LEFT, true), key_event(SDL_SCANCODE_UP, true)},
     {},
     {-kDiag, kDiag},
     false,
     true,
     false,
     false,
     false,
     false,
     false},
    {"left_shift_holds_fire1",
     {key_event(SDL_SCANCODE_LSHIFT, true)},
     {},
     {},
     true,
     false,
     false,
     false,
     false,
     false,
     false},
    {"j_holds_fire1", {key_event(SDL_SCANCODE_J, true)}, {}, {}, true, false, false, false, false, false, false},
    {"right_shift_holds_fire1_p2",
     {key_event(SDL_SCANCODE_RSHIFT, true)},
     {},
     {},
     false,
     true,
     false,
     false,
     false,
     false,
     false},
    {"keypad_enter_holds_fire1_p2",
     {key_event(SDL_SCANCODE_KP_ENTER, true)},
     {},
     {},
     false,
     true,
     false,
     false,
     false,
     false,
     false},
    {"right_ctrl_holds_fire1_p2",
     {key_event(SDL_SCANCODE_RCTRL, true)},
     {},
     {},
     false,
     true,
     false,
     false,
     false,
     false,
     false},
    {"k_and_left_ctrl_press_fire2",
     {key_event(SDL_SCANCODE_LCTRL, true)},
     {},
     {},
     false,
     false,
     true,
     false,
     false,
     false,
     false},
    {"k_presses_fire2", {key_event(SDL_SCANCODE_K, true)}, {}, {}, false, false, true, false, false, false, false},
    {"space_and_escape",
     {key_event(SDL_SCANCODE_SPACE, true), key_event(SDL_SCANCODE_ESCAPE, true)},
     {},
     {},
     false,
     false,
     false,
     true,
     true,
     false,
     false},
    {"key_repeat_is_not_a_new_press",
     {key_event(SDL_SCANCODE_SPACE, true, KMOD_NONE, true)},
     {},
     {},
     false,
     false,
     false,
     false,
     false,
     false,
     false},
    {"f11_toggles_fullscreen",
     {key_event(SDL_SCANCODE_F11, true)},
     {},
     {},
     false,
     false,
     false,
     false,
     false,
     true,
     false},
    {"alt_enter_toggles_fullscreen",
     {key_event(SDL_SCANCODE_LALT, true, KMOD_LALT), key_event(SDL_SCANCODE_RETURN, true, KMOD_LALT)},
     {},
     {},
     false,
     false,
     false,
     false,
     false,
     true,
     false},
    {"plain_enter_does_not",
     {key_event(SDL_SCANCODE_RETURN, true)},
     {},
     {},
     false,
     false,
     false,
     false,
     false,
     false,
     false},
    {"f3_toggles_profile", {key_event(SDL_SCANCODE_F3, true)}, {}, {}, false, false, false, false, false, false, true},
};

// The lambda turns each case's name into the last part of the test name, so names must be unique
// and keep to letters, digits and underscores, or googletest refuses them.
INSTANTIATE_TEST_SUITE_P(Keys, KeyMapping, ::testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return info.param.name; });

// Plain tests can share the name KeyMapping with the parameterised fixture, because that one is
// registered as "Keys/KeyMapping".
TEST(KeyMapping, KeysStayHeldAcrossFramesUntilTheirRelease) {
    SdlInput input;
    RawInput raw;
    Mapping m(1);
    input.handle(key_event(SDL_SCANCODE_D, true), raw, PointerSpace{});
    EXPECT_EQ(m.map(raw).joystick[0], (Vec2{1, 0}));
    // Empties the event lists, so the next map call sees no key event at all and D has to be
    // remembered from the frame before.
    raw.clear_events();
    const InputState held = m.map(raw);
    EXPECT_EQ(held.joystick[0], (Vec2{1, 0})) << "no event this frame: still held";
    EXPECT_TRUE(held.fire1_held[0]);
    // The list was cleared, so the release is the one key event in this frame, and it alone must
    // bring the stick back to zero.
    input.handle(key_event(SDL_SCANCODE_D, false), raw, PointerSpace{});
    EXPECT_EQ(m.map(raw).joystick[0], Vec2{});
}

TEST(KeyMapping, WithOnePlayerOnScreenTheArrowsSteerPlayerOneToo) {
    SdlInput input;
    RawInput raw;
    // Up comes from the arrows and D from WASD. Added they make (1, 1), which must be cut back to
    // (0.7071, 0.7071).
    for (const auto& e : {key_event(SDL_SCANCODE_UP, true), key_event(SDL_SCANCODE_D, true)})
        input.handle(e, raw, PointerSpace{});
    // One stick in the scene is what hands the arrows to player one; in the two-player cases above
    // they move joystick[1].
    Mapping m(1);
    const InputState got = m.map(raw);
    expect_near(got.joystick[0], {kDiag, kDiag}, "arrows and WASD together, never longer than 1");
    EXPECT_TRUE(got.fire1_held[0]);
}

// Keys and controller buttons that reach UI buttons (the pause overlay, the ad card).
TEST(UiKeyMapping, KeysNameTheirUiButtons) {
    struct Case {
        const char* name;
        std::vector<SDL_Event> events;
        std::vector<std::string> taps;
    };
    // In the alt+enter case the Enter event carries no modifier flag, so the Alt can only be known
    // from the key press before it. That differs from the fullscreen case in kKeyCases, where
    // KMOD_LALT is set on the event itself.
    const Case cases[] = {
        {"enter confirms", {key_event(SDL_SCANCODE_RETURN, true)}, {"button_confirm"}},
        {"alt+enter is fullscreen only",
         {key_event(SDL_SCANCODE_RALT, true), key_event(SDL_SCANCODE_RETURN, true)},
         {}},
        {"m toggles sound", {key_event(SDL_SCANCODE_M, true)}, {"button_sound"}},
        {"minus lowers the volume", {key_event(SDL_SCANCODE_MINUS, true)}, {"button_volume_down"}},
        {"keypad plus raises it", {key_event(SDL_SCANCODE_KP_PLUS, true)}, {"button_volume_up"}},
        {"equals raises it", {key_event(SDL_SCANCODE_EQUALS, true)}, {"button_volume_up"}},
        {"a repeat is no new press", {key_event(SDL_SCANCODE_M, true, KMOD_NONE, true)}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New input and mapper for each case: a key held by one case would otherwise still be down
        // in the next.
        SdlInput input;
        RawInput raw;
        for (const auto& e : c.events) input.handle(e, raw, PointerSpace{});
        Mapping m;
        // A tap is the name of the UI object and not the key of its Button. Mapping names each
        // object "button_" plus that key, so Enter, whose key is "confirm", gives
        // "button_confirm".
        EXPECT_EQ(m.map(raw).taps, c.taps);
        // No release is sent here, so the key is still down in the second frame. Taps must follow
        // the press and not the held state.
        raw.clear_events();
        EXPECT_TRUE(m.map(raw).taps.empty()) << "a press taps once";
    }
}

// ---- Pointers ----

SDL_Event mouse_button(bool down, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
    // Clicks carry window coordinates; PointerSpace is what turns them into pixels. `which` is the
    // mouse id, and SDL_TOUCH_MOUSEID marks a mouse event that SDL made from a touch.
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.which = which;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// The event's button state stays zero, so whether a motion is a drag has to be known from the
// button events before it.
SDL_Event mouse_motion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// SDL gives finger positions as fractions of the window, 0 to 1, unlike the mouse. With a 1280 by
// 720 space, (0.5, 0.25) becomes (640, 180). A touch id of SDL_MOUSE_TOUCHID marks a finger that
// SDL made from a mouse.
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
    // Two pixels per window unit on both axes, then the size in pixels, so a click at (10, 20)
    // must come out at (20, 40).
    const PointerSpace hidpi{2, 2, 2560, 1440};
    // Six events, three results: the motion before the press, the motion after the release and the
    // right button must all give nothing.
    for (const auto& e :
         {mouse_motion(5, 5), mouse_button(true, 10, 20), mouse_motion(30, 40), mouse_button(false, 30, 40),
          mouse_motion(50, 50), mouse_button(true, 1, 1, 0, SDL_BUTTON_RIGHT)})
        input.handle(e, out, hidpi);
    // An ASSERT, because the lines below index into the list and must not run when it is short.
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
    // Eight events, four results. The two mouse copies of the first touch are dropped, or that
    // finger would act twice; so are the finger copied from a mouse and the motion of finger 42,
    // which never went down. The first finger has SDL's id 0, the same number the mouse uses here,
    // so ids cannot be passed on as they are.
    for (const auto& e :
         {finger(SDL_FINGERDOWN, 0, 0.5f, 0.25f), mouse_button(true, 640, 180, SDL_TOUCH_MOUSEID),
          finger(SDL_FINGERDOWN, 1, 0.1f, 0.9f), finger(SDL_FINGERMOTION, 0, 0.75f, 0.5f),
          mouse_motion(960, 360, SDL_TOUCH_MOUSEID), finger(SDL_FINGERUP, 0, 0.75f, 0.5f),
          finger(SDL_FINGERDOWN, 9, 0.2f, 0.2f, SDL_MOUSE_TOUCHID), finger(SDL_FINGERMOTION, 42, 0.2f, 0.2f)})
        input.handle(e, out, space);
    ASSERT_EQ(out.pointer.size(), 4u);
    const auto& a = out.pointer[0];
    const auto& b = out.pointer[1];
    EXPECT_EQ(a.kind, Kind::Down);
    EXPECT_EQ(a.pos, (Vec2{640, 180}));
    EXPECT_NE(a.id, 0) << "finger ids must not collide with the mouse";
    EXPECT_NE(b.id, 0);
    EXPECT_NE(a.id, b.id);
    // 0.1 of 1280 is 128 and 0.9 of 720 is 648.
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
    // W steers and Shift fires, so both must be let go before fire1_held can turn false.
    input.handle(key_event(SDL_SCANCODE_LSHIFT, true), out, space);
    input.handle(mouse_button(true, 10, 10), out, space);
    input.handle(finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f), out, space);
    Mapping m(1);
    ASSERT_TRUE(m.map(out).fire1_held[0]);
    out.clear_events();
    // One window event must grow into four releases: an Up each for the mouse and the finger, and
    // a key up each for W and Shift.
    input.handle(window_event(SDL_WINDOWEVENT_FOCUS_LOST), out, space);
    EXPECT_TRUE(out.focus_lost);
    ASSERT_EQ(out.pointer.size(), 2u);
    for (const auto& p : out.pointer) EXPECT_EQ(p.kind, Kind::Up);
    ASSERT_EQ(out.keys.size(), 2u);
    for (const auto& k : out.keys) EXPECT_FALSE(k.down) << k.key;
    // The releases are ordinary events, so the mapper needs no special path to bring stick and
    // fire back to rest.
    const InputState after = m.map(out);
    EXPECT_EQ(after.joystick[0], Vec2{});
    EXPECT_FALSE(after.fire1_held[0]);
    // Cleared so that the empty checks at the end see only what the late releases add.
    out.clear_events();
    input.handle(window_event(SDL_WINDOWEVENT_FOCUS_GAINED), out, space);
    EXPECT_TRUE(out.focus_gained);
    input.handle(mouse_button(false, 10, 10), out, space);  // the late releases are not second Ups
    input.handle(key_event(SDL_SCANCODE_W, false), out, space);
    EXPECT_TRUE(out.pointer.empty());
    EXPECT_TRUE(out.keys.empty());
}

TEST(PointerMapping, PumpDrainsSdlsQueueAndClearsLastFrame) {
    SdlInput input;
    RawInput out;
    // SDL's queue is shared by the whole process. Events left there by earlier tests would
    // otherwise be counted in the sizes below.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_Event space = key_event(SDL_SCANCODE_SPACE, true);
    // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a negative
    // number on an error, so only 1 will do.
    ASSERT_EQ(SDL_PushEvent(&space), 1) << SDL_GetError();
    ASSERT_EQ(SDL_PushEvent(&quit), 1) << SDL_GetError();
    input.pump(out, PointerSpace{});
    ASSERT_EQ(out.keys.size(), 1u);
    EXPECT_EQ(out.keys[0].key, "Space");
    EXPECT_EQ(out.keys[0].pad, kKeyboard);
    EXPECT_TRUE(out.keys[0].down);
    EXPECT_TRUE(out.quit_requested);
    // Nothing new is queued, so this pump must clear the key and the quit request that the first
    // one left in the same RawInput.
    input.pump(out, PointerSpace{});
    EXPECT_TRUE(out.keys.empty());
    EXPECT_FALSE(out.quit_requested);
}

TEST(PointerMapping, LostRenderTexturesAreReportedForOneFrame) {
    SdlInput input;
    RawInput out;
    // The first event means that the contents of render targets are gone, the second that the
    // textures themselves are. Both raise the same flag.
    for (const Uint32 type :
         {static_cast<Uint32>(SDL_RENDER_TARGETS_RESET), static_cast<Uint32>(SDL_RENDER_DEVICE_RESET)}) {
        SDL_Event e{};
        e.type = type;
        input.handle(e, out, PointerSpace{});
        EXPECT_TRUE(out.render_reset) << type;
        out.clear_events();
        EXPECT_FALSE(out.render_reset);
    }
}

// ---- Touch sticks ----

RawInput touches(std::initializer_list<PointerEvent> events) {
    // Skips the SDL side: positions are already in pixels and ids are free to choose. Each call
    // stands for one frame of events.
    RawInput raw;
    raw.pointer = events;
    return raw;
}

TEST(TouchMapping, EachHalfOfTheDuelScreenSteersItsOwnPlayer) {
    struct Case {
        const char* name;
        float x;     // where the finger goes down
        int player;  // whose stick it becomes
    };
    // The last case sits exactly on the dividing line: 640 is half of 1280, and the line itself
    // belongs to player 0.
    const Case cases[] = {{"left half", 300, 0}, {"right half", 980, 1}, {"just left of the middle", 640, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mapping m(2);
        // The press only plants the stick's base, and deflection is measured from there. The move
        // has to come in a later event of the same pointer id.
        m.map(touches({{Kind::Down, 7, {c.x, 400}}}));
        // A move of one radius is full deflection, so the result is exactly (1, 0).
        const InputState got = m.map(touches({{Kind::Move, 7, {c.x + touch_stick_radius(kW, kH), 400}}}));
        // With two players, 1 - mine is the other index: 0 gives 1 and 1 gives 0.
        const auto mine = static_cast<std::size_t>(c.player), other = 1 - mine;
        EXPECT_EQ(got.joystick[mine], (Vec2{1, 0}));
        EXPECT_TRUE(got.fire1_held[mine]);
        EXPECT_EQ(got.joystick[other], Vec2{});
        EXPECT_FALSE(got.fire1_held[other]);
    }
}

TEST(TouchMapping, TheDuelDrawsBothPlayersRings) {
    Mapping m(2);
    m.map(touches({{Kind::Down, 7, {300, 400}}, {Kind::Down, 8, {980, 420}}}));
    DrawList list;
    m.mapper.draw(list);
    ASSERT_TRUE(list.joysticks[0].visible);
    ASSERT_TRUE(list.joysticks[1].visible);
    EXPECT_EQ(list.joysticks[0].base, (Vec2{300, 400}));
    EXPECT_EQ(list.joysticks[1].base, (Vec2{980, 420}));
    // Only finger 7 lifts. Finger 8 has no event this frame and must keep its ring.
    m.map(touches({{Kind::Up, 7, {300, 400}}}));
    // Draws into the same list, where the first ring is still marked visible, so draw has to
    // switch it off and not just leave it out.
    m.mapper.draw(list);
    EXPECT_FALSE(list.joysticks[0].visible);
    EXPECT_TRUE(list.joysticks[1].visible) << "each ring goes with its own finger";
}

TEST(TouchMapping, TheRingFollowsTheScreensShortSide) {
    struct Case {
        const char* name;
        int w, h;
    };
    // The last row shows that the long side plays no part: at 400 by 1600 the ring must be 100 to
    // 120 pixels across, and at 1280 by 720 it must be 180 to 216.
    const Case cases[] = {{"desktop", 1280, 720},
                          {"phone landscape", 800, 360},
                          {"phone portrait", 360, 640},
                          {"phone portrait at pixel ratio 2.625", 1082, 2403},
                          {"tall window", 400, 1600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mapping m(1);
        InputState out;
        const float short_side = static_cast<float>(std::min(c.w, c.h));
        const Vec2 at{static_cast<float>(c.w) / 2, static_cast<float>(c.h) / 2};
        // Calls the mapper directly, since Mapping::map always passes kW and kH.
        m.mapper.map(touches({{Kind::Down, 4, at}}), m.world.scene(), m.world.ads, c.w, c.h, out);
        DrawList list;
        m.mapper.draw(list);
        // The draw list holds the radius, while the limits below are for the full width of the
        // ring.
        const float ring = list.joysticks[0].radius * 2;
        EXPECT_LE(ring, short_side * 0.3f) << "at most 30 % of the short side";
        EXPECT_GE(ring, short_side * 0.25f) << "a thumb's travel, not a dot";
        // Full deflection comes at the ring's edge on this screen.
        m.mapper.map(touches({{Kind::Move, 4, at + Vec2{ring / 2, 0}}}), m.world.scene(), m.world.ads, c.w, c.h, out);
        EXPECT_NEAR(out.joystick[0].x, 1, 1e-5f);
        // A quarter of the ring's width is half its radius, so the stick reads 0.5.
        m.mapper.map(touches({{Kind::Move, 4, at + Vec2{ring / 4, 0}}}), m.world.scene(), m.world.ads, c.w, c.h, out);
        EXPECT_NEAR(out.joystick[0].x, 0.5f, 1e-5f);
    }
}

TEST(TouchMapping, WithOnePlayerTheWholeScreenIsTheirs) {
    Mapping m(1);
    // x = 1200 would be player two's half in a duel.
    m.map(touches({{Kind::Down, 3, {1200, 400}}}));
    // Screen y grows downwards and stick y upwards, so moving the finger up by half a radius gives
    // +0.5.
    const InputState got = m.map(touches({{Kind::Move, 3, {1200, 400 - touch_stick_radius(kW, kH) / 2}}}));
    EXPECT_EQ(got.joystick[0], (Vec2{0, 0.5f}));
    EXPECT_FALSE(got.fire1_held[1]);
}

TEST(TouchMapping, APressOnAButtonTapsItAndNeverSteers) {
    Mapping m(1);
    // Inside the confirm button, which covers 0 to 10 on both axes.
    const InputState down = m.map(touches({{Kind::Down, 2, {2, 2}}}));
    EXPECT_EQ(down.taps, (std::vector<std::string>{"button_confirm"}));
    EXPECT_FALSE(down.fire1_held[0]);
    // The same finger slides far off the button into open space. What it was claimed for at the
    // press holds, so it neither steers nor taps again.
    const InputState drag = m.map(touches({{Kind::Move, 2, {400, 400}}}));
    EXPECT_FALSE(drag.fire1_held[0]) << "a claimed finger does not become a stick";
    EXPECT_TRUE(drag.taps.empty());
}

TEST(TouchMapping, ANewSceneLetsGoOfTheFingers) {
    Mapping m(1);
    m.map(touches({{Kind::Down, 4, {600, 400}}}));
    ASSERT_TRUE(m.map(touches({{Kind::Move, 4, {700, 400}}})).fire1_held[0]);
    // It is the same scene as before: the call itself must drop the fingers, whether or not
    // anything in the scene differs.
    m.mapper.scene_changed(m.world.scene());
    // Finger 4 is still down as far as SDL would know, but without a new Down its moves must count
    // for nothing.
    const InputState got = m.map(touches({{Kind::Move, 4, {710, 400}}}));
    EXPECT_FALSE(got.fire1_held[0]);
    EXPECT_EQ(got.joystick[0], Vec2{});
}

// ---- Controllers ----

// A virtual game controller, as SDL would report a real one.
class VirtualPad {
public:
    // Attaching fails with a negative index where SDL has no virtual joystick support. ok()
    // reports that, and the tests then skip instead of failing.
    VirtualPad()
        : index_(SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                           SDL_CONTROLLER_BUTTON_MAX, 0)) {}
    ~VirtualPad() {
        // Our own handle is closed before the device behind it is taken away.
        if (joystick_) SDL_JoystickClose(joystick_);
        if (index_ >= 0) SDL_JoystickDetachVirtual(index_);
    }
    // A copy would close the same handle and detach the same device a second time.
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;
    bool ok() const { return index_ >= 0; }
    // Opens our own handle to drive its axes and buttons.
    bool open() {
        // The setters below need a joystick handle and not a device index, so open() has to
        // succeed before axis() or button() is called.
        joystick_ = SDL_JoystickOpen(index_);
        return joystick_ != nullptr;
    }
    // SDL holds a value set here until its next joystick update, so the tests pump after setting
    // and before looking.
    void axis(SDL_GameControllerAxis a, Sint16 v) { SDL_JoystickSetVirtualAxis(joystick_, a, v); }
    void button(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(joystick_, b, down); }

private:
    int index_;
    SDL_Joystick* joystick_ = nullptr;
};

// Name, pad and direction must match in one and the same event; a press on one pad and a release
// on another do not add up to a match.
bool has_key(const RawInput& raw, const std::string& key, int pad, bool down) {
    return std::any_of(raw.keys.begin(), raw.keys.end(),
                       [&](const KeyEvent& k) { return k.key == key && k.pad == pad && k.down == down; });
}

TEST(ControllerMapping, FirstPadSteersPlayerOneSecondPadPlayerTwo) {
    SdlInput input;
    RawInput out;
    VirtualPad one, two;
    if (!one.ok() || !two.ok()) GTEST_SKIP() << "no virtual controllers: " << SDL_GetError();
    ASSERT_TRUE(one.open() && two.open()) << SDL_GetError();
    // This first pump lets SdlInput find and open the pads. Only then are buttons and axes
    // changed.
    input.pump(out, PointerSpace{});
    ASSERT_EQ(input.controller_count(), 2);
    Mapping m(2);

    // Right and up together are a full corner, which has to come back at length 1, about 0.7071 on
    // each axis.
    one.axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    // SDL reports a stick pushed up as negative, and pad_stick must flip that.
    one.axis(SDL_CONTROLLER_AXIS_LEFTY, -32767);  // pushed up
    one.button(SDL_CONTROLLER_BUTTON_A, true);
    one.button(SDL_CONTROLLER_BUTTON_B, true);
    // About 0.09 of full travel, so pad_stick[1] must read exactly zero.
    two.axis(SDL_CONTROLLER_AXIS_LEFTX, 3000);  // inside the dead zone
    two.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    // With the stick at rest the D-pad alone steers, giving player two (-1, 0).
    two.button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    two.button(SDL_CONTROLLER_BUTTON_BACK, true);
    input.pump(out, PointerSpace{});
    EXPECT_NEAR(out.pad_stick[0].x, 0.7071f, 0.01f);
    EXPECT_NEAR(out.pad_stick[0].y, 0.7071f, 0.01f) << "stick up must read y up";
    EXPECT_EQ(out.pad_stick[1], Vec2{});
    EXPECT_TRUE(has_key(out, "righttrigger", 1, true)) << "a trigger past half way is a button";
    InputState got = m.map(out);
    EXPECT_NEAR(got.joystick[0].x, 0.7071f, 0.01f);
    EXPECT_TRUE(got.fire1_held[0]);
    EXPECT_TRUE(got.fire2_down);
    EXPECT_TRUE(got.fire1_held[1]) << "right trigger holds fire";
    EXPECT_EQ(got.joystick[1], (Vec2{-1, 0}));
    EXPECT_TRUE(got.escape_down);
    EXPECT_EQ(got.taps, (std::vector<std::string>{"button_confirm"})) << "the first pad's A confirms";

    // The stick and A go back to rest while B stays down. That shows both that B does not hold
    // "Fire1" and that a held button gives no second "Fire2" press.
    one.axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    one.axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
    one.button(SDL_CONTROLLER_BUTTON_A, false);
    input.pump(out, PointerSpace{});
    got = m.map(out);
    EXPECT_FALSE(got.fire1_held[0]);
    EXPECT_FALSE(got.fire2_down) << "still held is not a new press";
}

TEST(ControllerMapping, UnpluggedPadIsForgottenAndTheNextMovesUp) {
    SdlInput input;
    RawInput out;
    // An optional, so that this pad can be unplugged in the middle of the test. VirtualPad cannot
    // be copied or moved, hence the in-place construction.
    std::optional<VirtualPad> first(std::in_place);
    VirtualPad second;
    if (!first->ok() || !second.ok()) GTEST_SKIP() << "no virtual controllers: " << SDL_GetError();
    // Only the second pad is driven, so only that one needs a handle of its own.
    ASSERT_TRUE(second.open()) << SDL_GetError();
    input.pump(out, PointerSpace{});
    ASSERT_EQ(input.controller_count(), 2);
    second.button(SDL_CONTROLLER_BUTTON_A, true);
    input.pump(out, PointerSpace{});
    Mapping m(2);
    ASSERT_TRUE(m.map(out).fire1_held[1]);
    // Runs the destructor, which detaches the device; SdlInput learns of it in the next pump.
    first.reset();
    input.pump(out, PointerSpace{});
    EXPECT_EQ(input.controller_count(), 1);
    // Nobody presses A again. The button that was held as pad 1 has to be let go there and held as
    // pad 0, or player two would keep firing with no controller.
    const InputState got = m.map(out);
    EXPECT_TRUE(got.fire1_held[0]) << "the pad left is player 1's now, its button still down";
    EXPECT_FALSE(got.fire1_held[1]);
}

TEST(ControllerMapping, TheFirstPadsButtonsNameTheirUiButtons) {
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
    Mapping m;
    std::vector<std::string> got = m.map(out).taps;
    // The test does not fix the order of taps within a frame, so they are sorted to match the
    // alphabetical list below.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got,
              (std::vector<std::string>{"button_confirm", "button_sound", "button_volume_down", "button_volume_up"}));
}

TEST(StickDeadZone, RescalesOutsideTheDeadZone) {
    struct Case {
        Vec2 raw, want;
    };
    // What lies past the dead zone is stretched back to the full range: (0.575 - 0.15) / (1 -
    // 0.15) = 0.5. Exactly 0.15 still counts as rest, so there is no jump at the edge. The corner
    // (0.9, 0.9) is about 1.27 long and is cut to length 1, and NaN reads as rest and does not
    // reach the steering.
    const Case cases[] = {
        {{0.1f, 0.05f}, {0, 0}},     {{0.15f, 0}, {0, 0}},       {{1, 0}, {1, 0}},
        {{0.575f, 0}, {0.5f, 0}},    {{0, -0.575f}, {0, -0.5f}}, {{0.9f, 0.9f}, {0.70710678f, 0.70710678f}},
        {{std::nanf(""), 0}, {0, 0}}};
    for (const auto& c : cases) {
        const Vec2 got = apply_dead_zone(c.raw, 0.15f);
        EXPECT_NEAR(got.x, c.want.x, 1e-4f) << c.raw.x << "," << c.raw.y;
        EXPECT_NEAR(got.y, c.want.y, 1e-4f) << c.raw.x << "," << c.raw.y;
    }
}

}  // namespace
