/*
 * Turns JSON scripts of numbered frames into game input and checks the result frame by frame. A
 * script is parsed once, from a string or a file, and can then be asked about a frame in two ways:
 * apply() fills an InputState, while device_input() gives raw pointer, key and stick events. Both
 * keep the same split: sticks and "fire1" hold until a later entry changes them, while presses,
 * taps and device events belong to their own frame. Scripts that break the format must throw an
 * InputScriptError whose text leads to the exact entry and key.
 */
#include "platform/services/input_script.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace ragbrawl;

namespace fs = std::filesystem;

namespace {

// Entries deliberately out of order; two entries share frame 20.
const char* kScript = R"({"version": 1, "frames": [
    {"frame": 20, "fire1": false, "press": ["Escape"]},
    {"frame": 0, "joystick": [0.5, -1], "fire1": true},
    {"frame": 10, "player": 1, "joystick": [-0.25, 0.75], "fire1": true},
    {"frame": 5, "press": ["Space", "Fire2"], "tap": ["menu/shop_button"]},
    {"frame": 5, "tap": ["menu/back"]},
    {"frame": 20, "joystick": [0, 0], "player": 0},
    {"frame": 30, "player": 1, "press": ["Fire1"], "fire1": false},
    {"frame": 12, "joystick": [1, 1]},
    {"frame": 12, "joystick": [0.1, 0.2]}
]})";

// What a frame should look like after apply(). Sticks and fire carry on from earlier entries;
// space, escape, fire2 and taps are true or filled only on the frame that names them.
struct Expect {
    std::uint64_t frame;
    Vec2 stick0, stick1;
    bool fire0, fire1;
    bool space, escape, fire2;
    std::vector<std::string> taps;
};

TEST(InputScriptTest, AppliesHeldStatesAndFrameEvents) {
    const InputScript script = InputScript::parse(kScript, "run.json");
    // The highest frame number in the script, not that of the last entry in the text, which is 12.
    EXPECT_EQ(script.last_frame(), 30u);

    // Entries without "player" act on player 0. A field an entry leaves out stays as it was: frame
    // 12 changes only the stick, so the fire of frame 0 lasts until frame 20. Entries that share a
    // frame are combined: at 5 the taps join up in file order, and at 20 one entry gives the
    // release and Escape, the other the centred stick.
    const std::vector<Expect> timeline = {
        {0, {0.5f, -1}, {}, true, false, false, false, false, {}},
        {4, {0.5f, -1}, {}, true, false, false, false, false, {}},
        {5, {0.5f, -1}, {}, true, false, true, false, true, {"menu/shop_button", "menu/back"}},
        {6, {0.5f, -1}, {}, true, false, false, false, false, {}},
        {10, {0.5f, -1}, {-0.25f, 0.75f}, true, true, false, false, false, {}},
        // Same frame: the later entry in the file wins.
        {12, {0.1f, 0.2f}, {-0.25f, 0.75f}, true, true, false, false, false, {}},
        {20, {0, 0}, {-0.25f, 0.75f}, false, true, false, true, false, {}},
        {29, {0, 0}, {-0.25f, 0.75f}, false, true, false, false, false, {}},
        // A Fire1 press holds the button for that frame only, over a released state.
        {30, {0, 0}, {-0.25f, 0.75f}, false, true, false, false, false, {}},
        {31, {0, 0}, {-0.25f, 0.75f}, false, false, false, false, false, {}},
        {1000, {0, 0}, {-0.25f, 0.75f}, false, false, false, false, false, {}},
    };
    // Applied out of order too: the result depends only on the frame.
    for (int pass = 0; pass < 2; ++pass) {
        InputState state;
        // Starts with leftovers, so the test fails if apply() only adds to the state and does not
        // reset it.
        state.taps = {"stale"};
        state.space_down = state.escape_down = state.fire2_down = true;
        for (std::size_t i = 0; i < timeline.size(); ++i) {
            // The second pass runs from frame 1000 back to 0. State from a later frame must not
            // leak into an earlier one: going from 10 to 6, player 1's stick has to return to
            // zero.
            const Expect& e = pass == 0 ? timeline[i] : timeline[timeline.size() - 1 - i];
            SCOPED_TRACE("frame " + std::to_string(e.frame));
            script.apply(e.frame, state);
            EXPECT_EQ(state.joystick[0], e.stick0);
            EXPECT_EQ(state.joystick[1], e.stick1);
            EXPECT_EQ(state.fire1_held[0], e.fire0);
            EXPECT_EQ(state.fire1_held[1], e.fire1 || e.frame == 30);
            EXPECT_EQ(state.space_down, e.space);
            EXPECT_EQ(state.escape_down, e.escape);
            EXPECT_EQ(state.fire2_down, e.fire2);
            EXPECT_EQ(state.taps, e.taps);
        }
    }
}

TEST(InputScriptTest, DrivesButtonEdgesThroughInput) {
    const InputScript script = InputScript::parse(R"({"version": 1, "frames": [
        {"frame": 2, "fire1": true}, {"frame": 4, "fire1": false}, {"frame": 6, "press": ["Fire1"]}]})",
                                                  "edges");
    Input input;
    InputState state;
    std::vector<std::uint64_t> down_frames;
    // Goes one frame past the end, where the press of frame 6 is over and must not give another
    // edge.
    for (std::uint64_t f = 0; f <= script.last_frame() + 1; ++f) {
        script.apply(f, state);
        // One InputState is used for all frames. Input finds the edges by comparing each frame
        // with the one before, so frames must be fed in order and without gaps.
        input.begin_frame(state);
        if (input.button_down(VirtualButton::Fire1)) down_frames.push_back(f);
    }
    // Fire is held on 2 and 3, up on 4 and 5 and pressed on 6. Only the first frame of each hold
    // is an edge, so 3 is not in the list.
    EXPECT_EQ(down_frames, (std::vector<std::uint64_t>{2, 6}));
}

TEST(InputScriptTest, EmptyScriptLeavesNeutralInput) {
    const InputScript script = InputScript::parse(R"({"version": 1, "frames": []})", "empty");
    EXPECT_EQ(script.last_frame(), 0u);
    InputState state;
    // Values from some earlier use of the state. With no entry to override them, apply() itself
    // must put them back to neutral.
    state.joystick[0] = {1, 1};
    state.fire1_held[1] = true;
    state.taps = {"x"};
    script.apply(3, state);
    EXPECT_EQ(state.joystick[0], Vec2());
    EXPECT_FALSE(state.fire1_held[1]);
    EXPECT_TRUE(state.taps.empty());
}

// A script that must be refused, with pieces of text that all have to appear in the error. Their
// order in the message is not checked.
struct BadScript {
    const char* what;
    std::string text;
    std::vector<std::string> parts;
};

// Wraps the entries in a valid script, so that a case fails for the entry under test and not for
// its surroundings. Several entries are passed with their commas.
std::string with_entries(const std::string& entries) { return R"({"version": 1, "frames": [)" + entries + "]}"; }

TEST(InputScriptTest, BadScriptsNameFileEntryAndKey) {
    // Entries are counted from 0, so in the case with `7` as its second element the message says
    // "entry 1". Once an entry's frame is known, the message adds it, as in "entry 1 (frame 3)".
    // The number 1e999 does not fit a double, so it is refused as malformed JSON before any check
    // of the frame.
    const std::vector<BadScript> cases = {
        {"malformed JSON", "{\"version\": 1,\n \"frames\": [}", {"bad.json", "malformed JSON", "line 2"}},
        {"number too large", with_entries(R"({"frame": 1e999})"), {"bad.json", "malformed JSON"}},
        {"not an object", "[]", {"bad.json", "expected a JSON object"}},
        {"missing version", R"({"frames": []})", {"missing \"version\""}},
        {"unknown version", R"({"version": 2, "frames": []})", {"unsupported \"version\" 2"}},
        {"unknown top-level key", R"({"version": 1, "frames": [], "loop": true})", {"unknown top-level key \"loop\""}},
        {"frames not an array", R"({"version": 1, "frames": {}})", {"\"frames\": expected an array"}},
        {"entry not an object", with_entries(R"({"frame": 0}, 7)"), {"entry 1: expected an object"}},
        {"missing frame", with_entries(R"({"fire1": true})"), {"entry 0: missing \"frame\""}},
        {"negative frame", with_entries(R"({"frame": -1})"), {"entry 0", "\"frame\"", "start at 0"}},
        {"fractional frame",
         with_entries(R"({"frame": 2.5})"),
         {"entry 0", "\"frame\"", "whole frame number, got 2.5"}},
        {"unknown key",
         with_entries(R"({"frame": 0}, {"frame": 3, "joystik": [0, 0]})"),
         {"bad.json", "entry 1 (frame 3), key \"joystik\": unknown key"}},
        {"joystick out of range",
         with_entries(R"({"frame": 0, "joystick": [1.5, 0]})"),
         {"entry 0", "\"joystick\"", "-1..1", "1.5"}},
        {"joystick with one axis",
         with_entries(R"({"frame": 0, "joystick": [1]})"),
         {"\"joystick\"", "expected [x, y]"}},
        {"joystick axis as text",
         with_entries(R"({"frame": 0, "joystick": [0, "up"]})"),
         {"\"joystick\"", "axis 1", "\"up\""}},
        {"fire1 not a bool", with_entries(R"({"frame": 0, "fire1": 1})"), {"\"fire1\"", "true or false"}},
        {"unknown press name",
         with_entries(R"({"frame": 4, "press": ["Space", "Jump"]})"),
         {"entry 0 (frame 4), key \"press\"", "unknown name \"Jump\""}},
        {"press not a list", with_entries(R"({"frame": 4, "press": "Space"})"), {"\"press\"", "expected an array"}},
        {"empty tap path", with_entries(R"({"frame": 4, "tap": [""]})"), {"\"tap\"", "non-empty"}},
        {"player out of range", with_entries(R"({"frame": 4, "player": 2, "fire1": true})"), {"\"player\"", "0..1"}},
        {"controller out of range", with_entries(R"({"frame": 4, "pad": 2, "key_down": ["a"]})"), {"\"pad\"", "0..1"}},
        {"pointer without a kind",
         with_entries(R"({"frame": 1, "pointer": [{"id": 1}]})"),
         {"entry 0 (frame 1), key \"pointer\"", "needs \"down\""}},
        {"pointer with two kinds",
         with_entries(R"({"frame": 1, "pointer": [{"down": [1, 1], "up": [1, 1]}]})"),
         {"\"pointer\"", "one of"}},
        {"pointer off any screen",
         with_entries(R"({"frame": 1, "pointer": [{"down": [1e9, 1]}]})"),
         {"\"pointer\"", "within a million"}},
        {"pointer position as text",
         with_entries(R"({"frame": 1, "pointer": [{"move": ["left", 1]}]})"),
         {"\"pointer\"", "\"move\": expected [x, y]"}},
        {"unknown pointer key",
         with_entries(R"({"frame": 1, "pointer": [{"id": 1, "tap": [1, 1]}]})"),
         {"unknown pointer key \"tap\""}},
        {"pointers not a list",
         with_entries(R"({"frame": 1, "pointer": {"down": [1, 1]}})"),
         {"\"pointer\"", "expected an array"}},
        {"stick out of range", with_entries(R"({"frame": 1, "pad": 1, "stick": [0, -2]})"), {"\"stick\"", "-1..1"}},
        {"empty key name", with_entries(R"({"frame": 1, "key_up": [""]})"), {"\"key_up\"", "non-empty"}},
    };
    for (const BadScript& c : cases) {
        SCOPED_TRACE(c.what);
        // Stays in place if parse() accepts the script. None of the expected parts occur in it, so
        // the case then fails and says why.
        std::string message = "(no error)";
        try {
            InputScript::parse(c.text, "bad.json");
        } catch (const InputScriptError& e) {
            message = e.what();
        }
        // Looks for every part even after one is missing, so a failure lists all that the message
        // lacks.
        for (const std::string& part : c.parts)
            EXPECT_NE(message.find(part), std::string::npos) << "missing: " << part << "\nmessage: " << message;
    }
}

// Device events come out on their frame only, in file order; a controller's stick holds.
TEST(InputScriptTest, CarriesDeviceEventsOnTheirFrame) {
    const InputScript script = InputScript::parse(with_entries(R"(
        {"frame": 3, "pointer": [{"id": 2, "down": [10, 20]}, {"id": 2, "move": [30, 20]}], "key_down": ["W"]},
        {"frame": 3, "pad": 1, "key_down": ["a"], "stick": [0.5, -0.25]},
        {"frame": 6, "key_up": ["W"], "pointer": [{"id": 2, "up": [30, 20]}]})"),
                                                  "device.json");
    RawInput raw;
    // One frame before the first entry: no events yet, and the stick still at rest.
    script.device_input(2, raw);
    EXPECT_TRUE(raw.pointer.empty());
    EXPECT_EQ(raw.pad_stick[1], Vec2{});
    script.device_input(3, raw);
    ASSERT_EQ(raw.pointer.size(), 2u);
    EXPECT_EQ(raw.pointer[0].kind, PointerEvent::Kind::Down);
    EXPECT_EQ(raw.pointer[0].id, 2);
    EXPECT_EQ(raw.pointer[1].pos, (Vec2{30, 20}));
    // One key from each of the two entries on frame 3, in file order. The entry without "pad"
    // speaks for the keyboard, the other for controller 1.
    ASSERT_EQ(raw.keys.size(), 2u);
    EXPECT_EQ(raw.keys[0].key, "W");
    EXPECT_EQ(raw.keys[0].pad, kKeyboard);
    EXPECT_EQ(raw.keys[1].key, "a");
    EXPECT_EQ(raw.keys[1].pad, 1);
    EXPECT_EQ(raw.pad_stick[1], (Vec2{0.5f, -0.25f}));
    // Frame 5 has no entry of its own. The events of frame 3 must not come back, while the stick
    // must still read what frame 3 set.
    raw.clear_events();
    script.device_input(5, raw);
    EXPECT_TRUE(raw.keys.empty());
    EXPECT_EQ(raw.pad_stick[1], (Vec2{0.5f, -0.25f})) << "held until changed";
    script.device_input(6, raw);
    // The list is empty after frame 5, so the one event here is the release of W.
    ASSERT_EQ(raw.keys.size(), 1u);
    EXPECT_FALSE(raw.keys[0].down);
    EXPECT_EQ(raw.pointer.back().kind, PointerEvent::Kind::Up);
}

TEST(InputScriptTest, KeysNoControlAnswersToAreRefusedByName) {
    // Both entries parse, since parsing cannot tell which key names mean something. check_keys()
    // asks the caller's function about each name together with its device, so "W" can pass for the
    // keyboard and fail for controller 0.
    const InputScript script = InputScript::parse(with_entries(R"(
        {"frame": 1, "key_down": ["W"]}, {"frame": 2, "pad": 0, "key_down": ["W"]})"),
                                                  "keys.json");
    auto keyboard_w_only = [](int pad, std::string_view key) { return pad == kKeyboard && key == "W"; };
    try {
        script.check_keys(keyboard_w_only);
        // Reached only when nothing was thrown. It records a failure without throwing, so the
        // catch below does not swallow it.
        ADD_FAILURE() << "expected InputScriptError";
    } catch (const InputScriptError& e) {
        // Compares the whole text. "keys.json" is just the label given to parse(); no such file is
        // opened.
        EXPECT_STREQ(e.what(),
                     "keys.json: entry 1 (frame 2), key \"key_down\": no control answers to \"W\" on controller 0");
    }
    EXPECT_NO_THROW(script.check_keys([](int, std::string_view) { return true; }));
}

TEST(InputScriptTest, LoadsFilesAndReportsMissingOnes) {
    // The process id keeps test runs going on at the same time out of each other's directory.
    const fs::path dir = fs::temp_directory_path() / ("input_script_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "script.json";
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before load_file() reads it.
    std::ofstream(file) << R"({"version": 1, "frames": [{"frame": 7, "tap": ["hud/pause"]}]})";
    const InputScript script = InputScript::load_file(file);
    EXPECT_EQ(script.last_frame(), 7u);
    InputState state;
    script.apply(7, state);
    EXPECT_EQ(state.taps, (std::vector<std::string>{"hud/pause"}));

    try {
        InputScript::load_file(dir / "missing.json");
        ADD_FAILURE() << "expected InputScriptError";
    } catch (const InputScriptError& e) {
        // Only the file name is looked for, since the rest of the path and the wording can differ
        // between systems.
        EXPECT_NE(std::string(e.what()).find("missing.json"), std::string::npos) << e.what();
    }
    fs::remove_all(dir);
}

}  // namespace
