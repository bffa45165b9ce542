// Tests of the SDL gamepad backend, driven by SDL's virtual game controllers: buttons, the left stick, hot-plug, rumble and the mappings file.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../system.h"
#include "platform/keys.h"
#include "platform/nav.h"
#include "platform/pad.h"
#include "platform/sdl/joystick.h"

namespace {

// Drives the gamepad backend with SDL's virtual joysticks and checks what the game would see of
// them. A test sets buttons or axes, pump() has SDL turn them into events and hands each to
// sdlpad::handleEvent, and the test then reads the held keys, a mask with one bit per Key, and the
// waiting menu and play presses. Both press queues outlive a single test and reading empties them,
// so a test drains or clears what it does not want to count. The fixture starts the backend before
// each test and stops it afterwards.
constexpr std::uint32_t bit(Key key) { return 1u << static_cast<int>(key); }

// Empties the queue of menu presses, oldest first, so a second call shows only what came after the
// first.
std::vector<NavPress> takePresses() {
    std::vector<NavPress> presses;
    NavPress press;
    while (takeNavPress(&press)) presses.push_back(press);
    return presses;
}

// The key presses (for play) waiting, oldest first.
std::vector<Key> takeKeyPresses() {
    std::vector<Key> keys;
    Key key;
    while (takeKeyPress(&key)) keys.push_back(key);
    return keys;
}

// The key press a held set of one key gives: that key, or none.
std::vector<Key> pressOf(std::uint32_t held) {
    // Only an exact match counts: a mask with two keys, like an empty one, gives an empty list.
    // The search ends at Key::P, so a key numbered after it would not be found.
    for (int k = 0; k <= static_cast<int>(Key::P); ++k) {
        if (held == bit(static_cast<Key>(k))) return {static_cast<Key>(k)};
    }
    return {};
}

// A virtual pad that SDL takes for a game controller with the standard
// layout: its buttons and axes numbered as SDL_GameControllerButton and
// SDL_GameControllerAxis (SDL makes the mapping from the two masks).
SDL_VirtualJoystickDesc standardLayout() {
    SDL_VirtualJoystickDesc desc;
    // Fields not set below stay zero. Among them are the callbacks, so the pad cannot rumble
    // unless the caller adds a function for it.
    SDL_zero(desc);
    // SDL refuses a description whose version is not the one it knows.
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    // One set bit for each axis, from bit 0 up: with SDL's six axes, 1 << 6 is 64, and 64 - 1 is
    // 63, six ones. The button mask is made the same way.
    desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
    desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
    desc.name = "Test pad";
    return desc;
}

// Calls counted by the rumble of a pad that can rumble.
int rumbleCalls = 0;
// The strengths of the latest rumble call, overwritten by the next one.
Uint16 lastLow = 0;
Uint16 lastHigh = 0;
// Given to SDL as the virtual pad's rumble function, so it needs SDL's calling convention. It
// keeps its findings in globals, which no fixture code resets: a test that counts calls must set
// rumbleCalls to 0 first.
int SDLCALL countRumble(void*, Uint16 low, Uint16 high) {
    ++rumbleCalls;
    lastLow = low;
    lastHigh = high;
    // Zero tells SDL that the rumble worked.
    return 0;
}

// A started backend and the virtual pads a test plugs in; every SDL event
// goes through sdlpad::handleEvent, as in the game's event pump.
class PadTest : public testing::Test {
protected:
    // Runs once, before the first test: the player's folder is pointed at an empty scratch folder,
    // so a mappings file of whoever runs the tests cannot change the results.
    static void SetUpTestSuite() {
        dataHome = testsystem::scratchFolder("snake3-pad").string();
        ASSERT_FALSE(dataHome.empty());
        testsystem::setVariable(testsystem::PLAYER_FOLDER_VARIABLE, dataHome.c_str());
    }

    static void TearDownTestSuite() {
        std::error_code error;
        std::filesystem::remove_all(dataHome, error);
    }

    // The order matters: the events that the start brings are read first, and only then are the
    // presses and the removal note cleared, so nothing from them leaks into the test. Diagonals
    // are a setting that outlives a test, so they are switched off here too.
    void SetUp() override {
        ASSERT_TRUE(sdlpad::start()) << SDL_GetError();
        pump();
        setPadDiagonals(false);
        clearNavPresses();
        sdlpad::takeRemoved();
    }

    void TearDown() override {
        // The test's own handles are closed before their devices are detached.
        for (SDL_Joystick* joystick : joysticks) SDL_JoystickClose(joystick);
        joysticks.clear();
        // Goes from the last index down, because detaching a device moves those after it one place
        // forward; counting up would skip some.
        for (int i = SDL_NumJoysticks() - 1; i >= 0; --i)
            if (SDL_JoystickIsVirtual(i)) SDL_JoystickDetachVirtual(i);
        // Lets the backend see the pads go before it is stopped.
        pump();
        sdlpad::stop();
        clearNavPresses();
    }

    // Reads every waiting event: true when any changed what the game sees.
    static bool pump() {
        // Values set on a virtual joystick take effect only when SDL updates its joysticks, which
        // this call does; the events are then in the queue for the loop below.
        SDL_PumpEvents();
        // The loop gathers with |=, which still calls handleEvent once changed is true; a
        // short-circuiting || would leave later events unhandled.
        bool changed = false;
        SDL_Event e;
        while (SDL_PollEvent(&e)) changed |= sdlpad::handleEvent(e);
        return changed;
    }

    // Plugs in a virtual pad with the standard layout and lets the backend
    // see it.
    SDL_Joystick* plugIn(bool canRumble = false) {
        SDL_Joystick* joystick = attach(canRumble);
        pump();
        return joystick;
    }

    // Plugs in a virtual pad with the standard layout, before the backend
    // reads any event.
    SDL_Joystick* attach(bool canRumble = false) {
        // Leaves the arrival event waiting in SDL's queue, so a test can press buttons or start
        // the backend before the pad is noticed. On failure it returns null, which the callers
        // check.
        SDL_VirtualJoystickDesc desc = standardLayout();
        if (canRumble) desc.Rumble = countRumble;
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(index, 0) << SDL_GetError();
        if (index < 0) return nullptr;
        EXPECT_TRUE(SDL_IsGameController(index)) << "SDL takes the virtual pad for a plain joystick";
        // This is the test's own handle, needed to set the pad's buttons and axes; the backend
        // opens the pad for itself.
        SDL_Joystick* joystick = SDL_JoystickOpen(index);
        EXPECT_NE(joystick, nullptr) << SDL_GetError();
        if (joystick) joysticks.push_back(joystick);
        return joystick;
    }

    // Pulls out a pad plugged in by plugIn.
    void pullOut(SDL_Joystick* joystick) {
        // Device indices shift as pads come and go, while the instance id stays with the pad, so
        // the index is looked up afresh. The caller must pump afterwards for the backend to hear
        // of it. The handle stays in joysticks, and TearDown closes it.
        const SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id) {
                ASSERT_EQ(SDL_JoystickDetachVirtual(i), 0) << SDL_GetError();
                return;
            }
        FAIL() << "no such pad";
    }

    // Returns what pump() does: whether the game would see a change from this button.
    static bool setButton(SDL_Joystick* joystick, SDL_GameControllerButton button, bool down) {
        SDL_JoystickSetVirtualButton(joystick, button, down ? SDL_PRESSED : SDL_RELEASED);
        return pump();
    }

    // Both axes are set before the one pump, so SDL takes them over in the same update. The values
    // must fit 16 bits, -32768 to 32767.
    static bool setStick(SDL_Joystick* joystick, int x, int y) {
        SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(x));
        SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, static_cast<Sint16>(y));
        return pump();
    }

    // The stick held at a fraction of full deflection, at an angle in
    // degrees counter-clockwise from right, as the player sees it.
    static bool setStickAt(SDL_Joystick* joystick, double degrees, double deflection = 0.9) {
        const double radians = degrees * 3.14159265358979323846 / 180.0;
        // The sine is negated because SDL's y grows downwards while the angle grows upwards. At 40
        // degrees and 0.9 deflection the stick stands at x 22591, y -18956.
        return setStick(joystick, static_cast<int>(std::lround(32767 * deflection * std::cos(radians))),
                        static_cast<int>(std::lround(-32767 * deflection * std::sin(radians))));
    }

    // Static because the suite's set-up, which fills it, runs without a test object.
    static inline std::string dataHome;
    std::vector<SDL_Joystick*> joysticks;
};

TEST_F(PadTest, EachButtonHoldsItsKeyAndPressesOnceWhenItGoesDown) {
    // One button with the keys it keeps held and the menu presses it gives. The two are
    // independent: A gives Accept but holds no key, and X does neither.
    struct Case {
        SDL_GameControllerButton button;
        std::uint32_t held;
        std::vector<NavPress> presses;
    };
    const Case cases[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, bit(Key::W), {NavPress::Previous}},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, bit(Key::D), {NavPress::Right}},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, bit(Key::S), {NavPress::Next}},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, bit(Key::A), {NavPress::Left}},
        {SDL_CONTROLLER_BUTTON_A, 0, {NavPress::Accept}},
        {SDL_CONTROLLER_BUTTON_B, bit(Key::Escape), {NavPress::Back}},
        {SDL_CONTROLLER_BUTTON_START, bit(Key::P), {NavPress::Start}},
        {SDL_CONTROLLER_BUTTON_X, 0, {}},
        {SDL_CONTROLLER_BUTTON_Y, 0, {}},
        {SDL_CONTROLLER_BUTTON_BACK, 0, {}},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 0, {}},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 0, {NavPress::Speed}},
    };
    SDL_Joystick* pad = plugIn();
    ASSERT_NE(pad, nullptr);
    ASSERT_TRUE(sdlpad::anyOpen());
    // SetUp clears only the menu presses, so waiting play presses are dropped here.
    clearKeyPresses();
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GameControllerGetStringForButton(c.button));
        // A button bound to nothing, such as X, must not be reported as a change.
        const bool visible = c.held != 0 || !c.presses.empty();
        EXPECT_EQ(setButton(pad, c.button, true), visible);
        EXPECT_EQ(sdlpad::heldKeys(), c.held);
        EXPECT_EQ(takePresses(), c.presses);
        EXPECT_EQ(takeKeyPresses(), pressOf(c.held)) << "a key the button holds is pressed once, for play";
        // Held on: no more presses.
        EXPECT_FALSE(pump());
        EXPECT_TRUE(takePresses().empty());
        EXPECT_TRUE(takeKeyPresses().empty());
        // Letting go is a change only when a key was held. A and the right shoulder give a press
        // on the way down and nothing on the way up.
        EXPECT_EQ(setButton(pad, c.button, false), c.held != 0);
        EXPECT_EQ(sdlpad::heldKeys(), 0u);
        EXPECT_TRUE(takePresses().empty());
        EXPECT_TRUE(takeKeyPresses().empty());
    }
}

TEST_F(PadTest, ButtonHeldWhilePluggedInIsNotStuckAfterItComesUp) {
    // Attached without a pump, so that the backend first meets the pad with B already down.
    SDL_Joystick* pad = attach();
    ASSERT_NE(pad, nullptr);
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_B, SDL_PRESSED);
    pump();
    ASSERT_TRUE(sdlpad::anyOpen());
    // Whether a button already down on arrival gives a press is left open; any such press is
    // thrown away, so that the last check counts only the fresh one.
    takePresses();
    setButton(pad, SDL_CONTROLLER_BUTTON_B, false);
    EXPECT_EQ(sdlpad::heldKeys(), 0u);
    EXPECT_TRUE(setButton(pad, SDL_CONTROLLER_BUTTON_B, true));
    EXPECT_EQ(sdlpad::heldKeys(), bit(Key::Escape));
    EXPECT_EQ(takePresses(), std::vector<NavPress>{NavPress::Back});
}

TEST_F(PadTest, DpadHeldUpAndRightHoldsBothStraightKeysNotTheDiagonal) {
    SDL_Joystick* pad = plugIn();
    ASSERT_NE(pad, nullptr);
    // Diagonals are allowed here to show that they concern the stick alone: up and right on the
    // d-pad stay W and D and do not become E.
    setPadDiagonals(true);
    setButton(pad, SDL_CONTROLLER_BUTTON_DPAD_UP, true);
    setButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    EXPECT_EQ(sdlpad::heldKeys(), bit(Key::W) | bit(Key::D));
    setButton(pad, SDL_CONTROLLER_BUTTON_DPAD_UP, false);
    EXPECT_EQ(sdlpad::heldKeys(), bit(Key::D));
}

TEST_F(PadTest, StickSteersTheNearestDirectionAndPressesForItsDominantAxis) {
    // The key follows the angle and the menu press the longer axis. With diagonals, x 25000 and y
    // -21000 lie about 40 degrees above right: nearer to E at 45 than to D at 0, yet the press is
    // Right because x is longer. The last row has both axes at their ends, where y is longer by
    // just one.
    struct Case {
        bool diagonals;
        int x, y;  // SDL's axes: y grows downwards
        Key key;
        NavPress press;
    };
    const Case cases[] = {
        // MASTER SNAKE: eight directions.
        {true, 0, -30000, Key::W, NavPress::Previous},
        {true, 25000, -21000, Key::E, NavPress::Right},
        {true, 30000, 0, Key::D, NavPress::Right},
        {true, 21000, 25000, Key::C, NavPress::Next},
        {true, 0, 30000, Key::S, NavPress::Next},
        {true, -25000, 21000, Key::Z, NavPress::Left},
        {true, -30000, 0, Key::A, NavPress::Left},
        {true, -21000, -25000, Key::Q, NavPress::Previous},
        // Four directions: a slanted stick counts as the nearest straight one.
        {false, 0, -30000, Key::W, NavPress::Previous},
        {false, 20000, -25000, Key::W, NavPress::Previous},
        {false, 25000, -20000, Key::D, NavPress::Right},
        {false, 30000, 8000, Key::D, NavPress::Right},
        {false, 20000, 25000, Key::S, NavPress::Next},
        {false, -20000, 25000, Key::S, NavPress::Next},
        {false, -25000, 20000, Key::A, NavPress::Left},
        {false, -25000, -20000, Key::A, NavPress::Left},
        {false, -20000, -25000, Key::W, NavPress::Previous},
        {false, 32767, -32768, Key::W, NavPress::Previous},
    };
    SDL_Joystick* pad = plugIn();
    ASSERT_NE(pad, nullptr);
    clearKeyPresses();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "diagonals " << c.diagonals << ", stick " << c.x << ", " << c.y);
        setPadDiagonals(c.diagonals);
        EXPECT_TRUE(setStick(pad, c.x, c.y));
        EXPECT_EQ(sdlpad::heldKeys(), bit(c.key));
        EXPECT_EQ(takePresses(), std::vector<NavPress>{c.press});
        EXPECT_EQ(takeKeyPresses(), std::vector<Key>{c.key});
        // The stick goes back to the centre after each case, since a direction still held would
        // influence the choice of the next one. The return is a change, as the key is let go, but
        // it gives no press.
        EXPECT_TRUE(setStick(pad, 0, 0));
        EXPECT_EQ(sdlpad::heldKeys(), 0u);
        EXPECT_TRUE(takePresses().empty());
        EXPECT_TRUE(takeKeyPresses().empty());
    }
}

TEST_F(PadTest, StickDeadZoneEngagesAboveTheOuterEdgeAndLetsGoBelowTheInner) {
    // The steps are one continuous movement, and each depends on those before it: 13000 holds D
    // when the stick comes from 17000, but holds nothing when it comes from 9000. The values place
    // the outer edge between 0.49 and 0.52 of full deflection and the inner one between 0.27 and
    // 0.32.
    struct Step {
        int x, y;
        std::uint32_t held;
        bool press;  // pushes Right
    };
    // Deflections as fractions of 32767 in the comments.
    const Step steps[] = {
        {3000, -2000, 0, false},       // 0.11: a resting stick's drift
        {11000, 11000, 0, false},      // 0.47 slanted
        {16000, 0, 0, false},          // 0.49
        {17000, 0, bit(Key::D), true}, // 0.52: engages
        {13000, 0, bit(Key::D), false},// 0.40: held between the edges
        {10500, 0, bit(Key::D), false},// 0.32
        {9000, 0, 0, false},           // 0.27: lets go
        {13000, 0, 0, false},          // 0.40: not again until past the outer edge
        {20000, 0, bit(Key::D), true}, // 0.61
    };
    SDL_Joystick* pad = plugIn();
    ASSERT_NE(pad, nullptr);
    // The keys held after the previous step, needed to tell whether this step should count as a
    // change.
    std::uint32_t before = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "stick " << step.x << ", " << step.y);
        EXPECT_EQ(setStick(pad, step.x, step.y), step.held != before || step.press);
        EXPECT_EQ(sdlpad::heldKeys(), step.held);
        EXPECT_EQ(takePresses(), step.press ? std::vector<NavPress>{NavPress::Right} : std::vector<NavPress>{});
        before = step.held;
    }
}

TEST_F(PadTest, StickKeepsItsDirectionUntilClearlyInsideAnother) {
    // Each step starts from the direction the last one left. With four directions, 48 degrees is 3
    // past the edge and keeps D, while 53 is 8 past it and turns to W; on the way back 42 still
    // keeps W and 37 gives D. The menu press lags in the same way: at -48 degrees y is already the
    // longer axis, but Next comes only at -53.
    struct Step {
        double degrees;
        Key key;
        std::vector<NavPress> presses;
    };
    // Four directions: the edge between D and W is at 45 degrees.
    const Step straight[] = {
        {0, Key::D, {NavPress::Right}},
        {48, Key::D, {}},
        {53, Key::W, {NavPress::Previous}},
        {42, Key::W, {}},
        {37, Key::D, {NavPress::Right}},
    };
    // Eight directions: the edge between D and E is at 22.5 degrees; a
    // diagonal and a straight direction of the same dominant axis press once.
    const Step eight[] = {
        {0, Key::D, {NavPress::Right}},
        {25, Key::D, {}},
        {30, Key::E, {}},
        {20, Key::E, {}},
        {14, Key::D, {}},
        {-25, Key::D, {}},
        {-30, Key::C, {}},
        {-48, Key::C, {}},
        {-53, Key::C, {NavPress::Next}},
    };
    SDL_Joystick* pad = plugIn();
    ASSERT_NE(pad, nullptr);
    for (bool diagonals : {false, true}) {
        setPadDiagonals(diagonals);
        // The two tables are arrays of different lengths, so of different types; copied into
        // vectors they can share one loop. The reference keeps the temporary vector alive for the
        // whole round.
        const auto& steps = diagonals ? std::vector<Step>(std::begin(eight), std::end(eight))
                                      : std::vector<Step>(std::begin(straight), std::end(straight));
        for (const Step& step : steps) {
            SCOPED_TRACE(testing::Message() << "diagonals " << diagonals << ", " << step.degrees << " degrees");
            setStickAt(pad, step.degrees);
            EXPECT_EQ(sdlpad::heldKeys(), bit(step.key));
            EXPECT_EQ(takePresses(), step.presses);
        }
        // Centres the stick and drops waiting presses, so the round with diagonals starts from no
        // direction, as the first one did.
        setStick(pad, 0, 0);
        takePresses();
    }
}

TEST_F(PadTest, SwitchingDiagonalsRedirectsAStickAlreadyHeld) {
    SDL_Joystick* pad = plugIn();
    ASSERT_NE(pad, nullptr);
    // 40 degrees lies on D's side of the four-way edge at 45, but inside E's sector of 22.5 to
    // 67.5 once diagonals count.
    setStickAt(pad, 40);
    EXPECT_EQ(sdlpad::heldKeys(), bit(Key::D));
    setPadDiagonals(true);
    // No event is pumped in between: the switch alone must change what a motionless stick holds.
    EXPECT_EQ(sdlpad::heldKeys(), bit(Key::E));
    setPadDiagonals(false);
    EXPECT_EQ(sdlpad::heldKeys(), bit(Key::D));
    // Only the first push gave a press. The redirections add none, since x stays the longer axis
    // throughout.
    EXPECT_EQ(takePresses(), std::vector<NavPress>{NavPress::Right});
}

TEST_F(PadTest, PadPluggedInBeforeStartIsOpened) {
    // Ends the backend that SetUp started, so that the pad can be there before the next start.
    sdlpad::stop();
    // A virtual pad can only be attached while SDL's joystick part runs. SDL counts the starts of
    // each part, so this one holds it up while the backend is stopped and is given back below.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    SDL_Joystick* pad = attach();
    ASSERT_NE(pad, nullptr);
    ASSERT_TRUE(sdlpad::start());
    pump();
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);  // the backend's own start keeps it going
    EXPECT_TRUE(sdlpad::anyOpen());
    setButton(pad, SDL_CONTROLLER_BUTTON_START, true);
    EXPECT_EQ(sdlpad::heldKeys(), bit(Key::P));
}

TEST_F(PadTest, PadPluggedInDuringPlayWorksAtOnce) {
    EXPECT_FALSE(sdlpad::anyOpen());
    EXPECT_EQ(sdlpad::heldKeys(), 0u);
    SDL_Joystick* pad = plugIn();
    ASSERT_NE(pad, nullptr);
    EXPECT_TRUE(sdlpad::anyOpen());
    // A pad that arrives must not be noted as one pulled out.
    EXPECT_FALSE(sdlpad::takeRemoved());
    EXPECT_TRUE(setButton(pad, SDL_CONTROLLER_BUTTON_A, true));
    EXPECT_EQ(takePresses(), std::vector<NavPress>{NavPress::Accept});
}

TEST_F(PadTest, PullingOutAPadNotesItOnceAndDropsItsKeys) {
    SDL_Joystick* first = plugIn();
    SDL_Joystick* second = plugIn();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    setButton(first, SDL_CONTROLLER_BUTTON_DPAD_UP, true);
    setStick(first, -30000, 0);
    setButton(second, SDL_CONTROLLER_BUTTON_B, true);
    // The held keys are gathered over all pads, and over the buttons and stick of each: W and A
    // come from the first pad, Escape from the second.
    EXPECT_EQ(sdlpad::heldKeys(), bit(Key::W) | bit(Key::A) | bit(Key::Escape));
    EXPECT_FALSE(sdlpad::takeRemoved());
    // Empties the queue, so the check after the first removal would show a press made by the
    // removal itself.
    takePresses();

    pullOut(first);
    // Losing the held W and A is a change the game must hear of, though no button was let go.
    EXPECT_TRUE(pump());
    EXPECT_EQ(sdlpad::heldKeys(), bit(Key::Escape));
    EXPECT_TRUE(sdlpad::takeRemoved());
    // Reading the note clears it, so one removal is reported once. Both this and SetUp rely on
    // that.
    EXPECT_FALSE(sdlpad::takeRemoved());
    EXPECT_TRUE(sdlpad::anyOpen());
    EXPECT_TRUE(takePresses().empty());

    pullOut(second);
    EXPECT_TRUE(pump());
    EXPECT_EQ(sdlpad::heldKeys(), 0u);
    EXPECT_TRUE(sdlpad::takeRemoved());
    EXPECT_FALSE(sdlpad::anyOpen());

    // A pad plugged in again starts with nothing held.
    SDL_Joystick* again = plugIn();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(sdlpad::heldKeys(), 0u);
    EXPECT_TRUE(setButton(again, SDL_CONTROLLER_BUTTON_DPAD_DOWN, true));
    EXPECT_EQ(sdlpad::heldKeys(), bit(Key::S));
}

TEST_F(PadTest, RumbleReachesThePadsThatCanAndSkipsTheOthers) {
    SDL_Joystick* plain = plugIn();
    ASSERT_NE(plain, nullptr);
    // The counter is shared by the whole file, so it starts from 0 here.
    rumbleCalls = 0;
    rumblePads();
    EXPECT_EQ(rumbleCalls, 0);
    EXPECT_TRUE(setButton(plain, SDL_CONTROLLER_BUTTON_B, true));  // still read as before
    EXPECT_EQ(sdlpad::heldKeys(), bit(Key::Escape));

    ASSERT_NE(plugIn(true), nullptr);
    rumblePads();
    // Two pads are plugged in now, but only the second has a rumble function, so a single call is
    // counted.
    EXPECT_EQ(rumbleCalls, 1);
    // 0xFFFF is the largest value of a Uint16, so both motors are asked for full strength.
    EXPECT_EQ(lastLow, 0xFFFF);
    EXPECT_EQ(lastHigh, 0xFFFF);
}

TEST_F(PadTest, EventsThatChangeNothingTheGameSeesDoNotWakeIt) {
    SDL_Joystick* pad = plugIn();
    ASSERT_NE(pad, nullptr);
    // The right stick and the right trigger move fully and SDL does report them, but they steer
    // nothing, so pump() must say that nothing changed.
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX, 32767);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    EXPECT_FALSE(pump());
    SDL_Event key;
    SDL_zero(key);
    key.type = SDL_KEYDOWN;
    EXPECT_FALSE(sdlpad::handleEvent(key));
    SDL_Event stranger;
    SDL_zero(stranger);
    stranger.type = SDL_CONTROLLERBUTTONDOWN;
    // An instance id that no open pad has. The event carries button A, so if it were taken for a
    // known pad an Accept would show up in the presses below.
    stranger.cbutton.which = SDL_JoystickInstanceID(pad) + 100;
    stranger.cbutton.button = SDL_CONTROLLER_BUTTON_A;
    stranger.cbutton.state = SDL_PRESSED;
    EXPECT_FALSE(sdlpad::handleEvent(stranger));
    SDL_Event unknownRemoval;
    SDL_zero(unknownRemoval);
    // The removal of a pad the backend never opened must neither leave a note for takeRemoved nor
    // close the pad that is open.
    unknownRemoval.type = SDL_CONTROLLERDEVICEREMOVED;
    unknownRemoval.cdevice.which = SDL_JoystickInstanceID(pad) + 100;
    EXPECT_FALSE(sdlpad::handleEvent(unknownRemoval));
    EXPECT_FALSE(sdlpad::takeRemoved());
    EXPECT_EQ(sdlpad::heldKeys(), 0u);
    EXPECT_TRUE(takePresses().empty());
    EXPECT_TRUE(sdlpad::anyOpen());
}

TEST_F(PadTest, MappingsFileInThePlayersFolderMakesAPlainJoystickAPad) {
    // A joystick SDL knows no layout for, until the player's file gives one.
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    // With an unknown type and no masks, SDL makes no mapping by itself, so the device stays a
    // plain joystick.
    desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
    desc.naxes = 2;
    desc.nbuttons = 4;
    // The ids become part of the joystick's GUID, by which SDL finds a mapping. The same
    // description is attached again later, so it gets the GUID written to the file.
    desc.vendor_id = 0x1234;
    desc.product_id = 0x5678;
    desc.name = "Odd stick";
    int index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0) << SDL_GetError();
    ASSERT_FALSE(SDL_IsGameController(index));
    // Room for the GUID's 32 hexadecimal digits and the closing zero.
    char guid[33];
    SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof guid);
    pump();
    EXPECT_FALSE(sdlpad::anyOpen());
    SDL_JoystickDetachVirtual(index);
    // The mappings are read when the backend starts, so it is stopped here and started again once
    // the file exists.
    sdlpad::stop();

    const std::filesystem::path folder = std::filesystem::path(dataHome) / "snake3";
    std::filesystem::create_directories(folder);
    // The stream is a temporary that ends with this statement, so the file is written out and
    // closed before start() reads it. The first line is a comment that the reader must get past,
    // and the platform field makes the mapping count on the system the test runs on.
    std::ofstream(folder / "gamecontrollerdb.txt")
        << "# comment\n"
        << guid << ",Odd stick,a:b0,b:b1,start:b2,dpup:b3,leftx:a0,lefty:a1,platform:" << SDL_GetPlatform() << ",\n";
    const bool started = sdlpad::start();
    // Removed before the result is checked, because a failing ASSERT leaves the test at once and
    // the file would stay for later ones.
    std::filesystem::remove(folder / "gamecontrollerdb.txt");
    ASSERT_TRUE(started);

    index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0) << SDL_GetError();
    EXPECT_TRUE(SDL_IsGameController(index));
    SDL_Joystick* odd = SDL_JoystickOpen(index);
    ASSERT_NE(odd, nullptr);
    // Opened by hand rather than by attach(), so it must be listed here for TearDown to close it.
    joysticks.push_back(odd);
    pump();
    EXPECT_TRUE(sdlpad::anyOpen());
    // The numbers are the joystick's raw buttons: the file makes 1 the pad's B, which holds Escape
    // and gives Back, and 3 its d-pad up, which holds W and gives Previous.
    SDL_JoystickSetVirtualButton(odd, 1, SDL_PRESSED);
    SDL_JoystickSetVirtualButton(odd, 3, SDL_PRESSED);
    EXPECT_TRUE(pump());
    EXPECT_EQ(sdlpad::heldKeys(), bit(Key::Escape) | bit(Key::W));
    EXPECT_EQ(takePresses(), (std::vector<NavPress>{NavPress::Back, NavPress::Previous}));
}

}  // namespace
