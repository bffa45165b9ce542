// Every screen from the keyboard and the pad: which button a sequence of presses presses, the highlight's look, and keys that must not end a game.
#include <functional>
#include <string>
#include <vector>

#include "app/sounds.h"
#include "fixture.h"
#include "game/game_interface.h"
#include "platform/files.h"
#include "screens/egg_interface.h"
#include "screens/help_interface.h"
#include "screens/main_interface.h"
#include "screens/options_interface.h"
#include "screens/system_screens.h"

namespace {

using fixture::win;
using Nav = NavPress;

// Drives screens through scripted input and checks what comes back. Presses, mouse moves and
// probes are queued on the headless clock first, then the screen's run() blocks and meets them as
// its time passes, so whatever a test wants to see in between has to be scheduled beforehand. The
// first test feeds a table of press sequences to single screens and compares return value,
// settings, click sounds and leaving time. The other two run the main menu and capture pixels at
// set ticks, asserting on them only after run() has returned.
class KeyboardNav : public fixture::GameTest {
protected:
    // Presses 20 ms apart from t0 + 20 on; the tick of the last one.
    static std::uint32_t pressAll(std::uint32_t t0, const std::vector<Nav>& presses) {
        // The tick is advanced before each press, so three presses from t0 = 1000 land at 1020,
        // 1040 and 1060, and 1060 is returned. With no presses the result is t0 itself.
        std::uint32_t tick = t0;
        for (Nav p : presses) headless::navAt(tick += 20, p);
        return tick;
    }

    static int clicks() {
        int n = 0;
        // The comparison adds 0 or 1. Other recorded sounds are passed over, so the total stands
        // for button presses alone.
        for (const auto& s : headless::sounds()) n += s.path == hostPath(SOUND_CLICK);
        return n;
    }
};

// Builds the screen inside the call, so a table entry can hold a plain function and the screen is
// constructed only after the loop has prepared window and settings.
template <class Screen>
int runScreen() {
    Screen screen;
    return screen.run();
}

// Filled by position, so the order of the fields matters. Entries leave off trailing values that
// keep their defaults: a single click with the settings unchanged.
struct Case {
    const char* what;
    std::function<int()> run;
    std::vector<Nav> presses;
    int result;
    // difficulty and isMaster after the screen, from 1 and 0 before.
    int difficulty = 1;
    int master = 0;
    // Leaving through BACK counts too: raising the level and then pressing Esc gives 2.
    int clicks = 1;  // buttons pressed
};

TEST_F(KeyboardNav, EachScreenPressesTheButtonTheKeysLeadTo) {
    const Case cases[] = {
        {"options: the first press shows the highlight on <, Right moves to >, Enter raises the level, Esc leaves",
         runScreen<OptionsInterface>, {Nav::Next, Nav::Right, Nav::Accept, Nav::Back}, 0, 2, 0, 2},
        {"options: Down goes through the arrows in their order, row by row", runScreen<OptionsInterface>,
         {Nav::Next, Nav::Next, Nav::Next, Nav::Accept, Nav::Back}, 0, 1, 1, 2},
        {"options: Left stops at the row's first button", runScreen<OptionsInterface>,
         {Nav::Next, Nav::Left, Nav::Accept, Nav::Back}, 0, 0, 0, 2},
        {"options: Right stops at the row's last button", runScreen<OptionsInterface>,
         {Nav::Next, Nav::Next, Nav::Next, Nav::Right, Nav::Right, Nav::Accept, Nav::Back}, 0, 1, 1, 2},
        {"options: Shift+Tab from the first goes round to BACK", runScreen<OptionsInterface>,
         {Nav::Next, Nav::Previous, Nav::Accept}, 0},
        {"options: P and Start do nothing but show the highlight", runScreen<OptionsInterface>,
         {Nav::Pause, Nav::Start, Nav::Accept, Nav::Back}, 0, 0, 0, 2},
        {"game over: Enter on the first highlight plays again", runScreen<OverInterface>, {Nav::Next, Nav::Accept}, 1},
        {"game over: the first Enter only shows the highlight", runScreen<OverInterface>,
         {Nav::Accept, Nav::Accept}, 1},
        {"game over: Down, then Enter, goes back to the menu", runScreen<OverInterface>,
         {Nav::Next, Nav::Next, Nav::Accept}, -1},
        {"game over: Tab goes round", runScreen<OverInterface>, {Nav::Next, Nav::Next, Nav::Next, Nav::Accept}, 1},
        {"game over: Esc goes back to the menu", runScreen<OverInterface>, {Nav::Back}, -1},
        {"game over: the pad's Start presses the highlight", runScreen<OverInterface>, {Nav::Next, Nav::Start}, 1},
        {"pause: Enter resumes", runScreen<PauseInterface>, {Nav::Accept}, 1},
        {"pause: P resumes", runScreen<PauseInterface>, {Nav::Pause}, 1},
        {"pause: Esc resumes", runScreen<PauseInterface>, {Nav::Back}, 1},
        {"pause: the pad's Start resumes", runScreen<PauseInterface>, {Nav::Start}, 1},
        {"pause: a move only shows the highlight", runScreen<PauseInterface>, {Nav::Next, Nav::Previous, Nav::Accept},
         1},
        {"help: Esc is BACK", runScreen<HelpInterface>, {Nav::Back}, 0},
        {"help: Tab, then Space, is BACK", runScreen<HelpInterface>, {Nav::Next, Nav::Accept}, 0},
        {"credits: Esc is BACK", runScreen<CreditsInterface>, {Nav::Back}, 0},
        {"credits: the first Enter only shows the highlight", runScreen<CreditsInterface>, {Nav::Accept, Nav::Accept},
         0},
        {"version page: Esc is BACK", runScreen<EggInterface>, {Nav::Back}, 0},
        {"error screen: Esc is QUIT", runScreen<ErrorInterface>, {Nav::Back}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        headless::reset(headless::now());
        headless::setTimeLimit(headless::now() + 5000);
        // This global outlives a screen, so it is cleared to keep one case's pointer state out of
        // the next.
        lastMouseMessage = MouseMessage{};
        ASSERT_TRUE(openWindow(WINDOW_WIDTH, WINDOW_HEIGHT, 0));
        setOrigin(10, 10);
        // The middle level lets a case show both directions: < gives 0 and > gives 2.
        settings.difficulty = 1;
        settings.isMaster = 0;
        beginBatch();
        // The presses must be queued before run(), which does not return until the screen is left.
        const std::uint32_t last = pressAll(headless::now(), c.presses);
        EXPECT_EQ(c.run(), c.result);
        endBatch();
        EXPECT_GE(headless::now(), last) << "left before the last press";
        // Together with the check above this ties the exit to the last press. Four presses from
        // tick 1000 end at 1080, so the screen must return at a tick from 1080 to 1099.
        EXPECT_LT(headless::now(), last + 20);
        EXPECT_EQ(clicks(), c.clicks) << "each press with the click sound";
        EXPECT_EQ(settings.difficulty, c.difficulty);
        EXPECT_EQ(settings.isMaster, c.master);
    }
}

// The band of a button's outlines, as drawn, without its caption.
std::vector<Color> frameOf(const Button& b) {
    // Pixels are collected row by row without their coordinates, so bands of equally sized buttons
    // at different places can be compared directly.
    std::vector<Color> band;
    for (int y = b.top; y <= b.top + b.height; ++y) {
        for (int x = b.left; x <= b.left + b.width; ++x) {
            // Both ends are inclusive. With left 0, width 10 and 2 layers, columns 2 to 8 are
            // inside and 0, 1, 9 and 10 belong to the band.
            const bool inside = x >= b.left + b.layers && x <= b.left + b.width - b.layers && y >= b.top + b.layers &&
                                y <= b.top + b.height - b.layers;
            if (!inside) band.push_back(headless::canvasPixel(win(x), win(y)));
        }
    }
    return band;
}

// The keyboard's highlight is the mouse's hover frame, pixel for pixel; the
// last input decides which button wears it.
TEST_F(KeyboardNav, TheHighlightIsTheHoverFrameAndFollowsTheLastInput) {
    const Button options = columnButton(SLOT_2, OPTIONS_CAPTION);
    const Button help = columnButton(SLOT_3, HELP_CAPTION);
    const Button credits = columnButton(SLOT_4, CREDITS_CAPTION);
    std::vector<Color> hovered, highlighted, resting;
    std::vector<Color> helpByMouse, optionsAfterMouse, creditsByKey;
    const std::uint32_t t = headless::now();
    headless::mouseAt(t + 10, MOUSE_MOVE, win(options.left + 20), win(options.top + 10));
    // Probes come 20 ms after the input they look at, which gives the running menu time to redraw.
    headless::at(t + 30, [&] { hovered = frameOf(options); });
    headless::mouseAt(t + 40, MOUSE_MOVE, win(300), win(590));  // off every button
    headless::at(t + 60, [&] { resting = frameOf(options); });
    headless::navAt(t + 70, Nav::Next);  // shows it on START
    headless::navAt(t + 80, Nav::Next);  // OPTIONS
    headless::at(t + 100, [&] { highlighted = frameOf(options); });
    headless::mouseAt(t + 110, MOUSE_MOVE, win(help.left + 20), win(help.top + 10));
    headless::at(t + 130, [&] {
        helpByMouse = frameOf(help);
        optionsAfterMouse = frameOf(options);
    });
    // Moving on from HELP gives CREDITS. Had the keyboard kept its own place on OPTIONS, this
    // press would reach HELP instead and the CREDITS frame would stay unlit.
    headless::navAt(t + 140, Nav::Next);  // from HELP, where the pointer put it
    headless::at(t + 160, [&] { creditsByKey = frameOf(credits); });
    headless::keyAt(t + 170, Key::Escape, true);

    MainInterface menu;
    EXPECT_EQ(menu.run(), 0);
    ASSERT_FALSE(hovered.empty());
    // Without this difference the equalities below would prove nothing, since a highlight that was
    // never drawn would match as well.
    EXPECT_NE(hovered, resting);
    EXPECT_EQ(highlighted, hovered);
    EXPECT_EQ(helpByMouse, hovered) << "same frame, one button down";
    EXPECT_EQ(optionsAfterMouse, resting) << "the pointer took the highlight";
    EXPECT_EQ(creditsByKey, hovered);
}

// The keyboard alone from the menu to a game and back: Enter starts, Tab,
// Enter, Space and Esc do nothing in play, P pauses and Enter resumes
// without P pausing again while still held, the Esc that leaves the
// game-over screen does not also leave the menu.
TEST_F(KeyboardNav, KeysThatMustNotEndAGameOrTheMenu) {
    const Button pause = columnButton(SLOT_1, L"PAUSE");
    fixture::setTestRules(4);
    // The snake has to die at the wall later on, so passing through walls is turned off.
    settings.isWallHacker = 0;
    auto paused = [] { return headless::shownPixel(win(655), win(140)) == COLOR_LIGHT_RED; };  // the legend
    // Looks at one pixel on the left edge of the PAUSE button. It is paired with paused() because
    // "not paused" alone would also hold on a screen that is not the game.
    auto inPlay = [&] { return headless::shownPixel(win(pause.left), win(pause.top + 17)) != COLOR_BLACK; };
    const std::uint32_t t = headless::now();
    // The flags start false, so a probe that never runs fails its expectation.
    bool playing = false, stillPlaying = false, pausedOnce = false, resumedHeld = false, pausedAgain = false;
    bool menuAfterEsc = false;
    headless::navAt(t + 10, Nav::Next);
    headless::navAt(t + 20, Nav::Accept);  // START
    headless::at(t + 40, [&] { playing = inPlay() && !paused(); });
    // These five share one tick, so they arrive as a burst.
    for (Nav p : {Nav::Next, Nav::Accept, Nav::Back, Nav::Previous, Nav::Start}) headless::navAt(t + 50, p);
    headless::at(t + 70, [&] { stillPlaying = inPlay() && !paused(); });
    // P stays down until t + 160, across the resume at t + 130, so the game meets a key that is
    // still held when play continues.
    headless::keyAt(t + 100, Key::P, true);
    headless::at(t + 120, [&] { pausedOnce = paused(); });
    headless::navAt(t + 130, Nav::Accept);  // resumes, P still held
    headless::at(t + 150, [&] { resumedHeld = !paused() && inPlay(); });
    headless::keyAt(t + 160, Key::P, false);
    headless::keyAt(t + 170, Key::P, true);
    headless::at(t + 190, [&] { pausedAgain = paused(); });
    headless::keyAt(t + 195, Key::P, false);
    headless::navAt(t + 200, Nav::Pause);  // resumes
    headless::keyAt(t + 210, Key::D, true);  // into the right wall
    // Dead by t + 2200 at the latest: Esc, held, leaves the game-over screen.
    headless::at(t + 2300, [] {
        headless::setKey(Key::D, false);
        // Sets the held state as well as queuing the press: the press leaves the game-over screen,
        // and the menu then opens with Esc still down.
        headless::setKey(Key::Escape, true);
        pushNavPress(Nav::Back);
    });
    headless::at(t + 2400, [&] { menuAfterEsc = fixture::shows(START_CAPTION, Rect{624, 274, 774, 309}); });
    headless::keyAt(t + 2410, Key::Escape, false);
    // Esc was released 90 ms earlier, so this counts as a fresh press.
    headless::keyAt(t + 2500, Key::Escape, true);  // now it leaves

    headless::setTimeLimit(t + 5000);
    MainInterface menu;
    EXPECT_EQ(menu.run(), 0);
    EXPECT_TRUE(playing);
    EXPECT_TRUE(stillPlaying);
    EXPECT_TRUE(pausedOnce);
    EXPECT_TRUE(resumedHeld) << "the P that resumed did not pause again";
    EXPECT_TRUE(pausedAgain) << "a new P pauses";
    EXPECT_TRUE(menuAfterEsc) << "the menu stayed while Esc was held";
    // Shows that the menu was left by the second Esc and not by the one held over from the
    // game-over screen.
    EXPECT_GE(headless::now(), t + 2500);
    EXPECT_EQ(headless::rumbles(), 1) << "the death rumbles the pad";
}

}  // namespace
