// Whole runs from start-up to the farewell: menu, error screen, no display, and what they show.
#include <functional>
#include <string>
#include <vector>

#include "app/entry.h"
#include "fixture.h"
#include "platform/files.h"
#include "screens/system_screens.h"
#include "system.h"

namespace {

using fixture::GameTest;
using fixture::win;

constexpr std::uint32_t START = 1000;       // headless::reset's clock
// Scripted events take absolute clock times, so the menu is first probed at 1000 + 1110 = 2110,
// and the later times in these tests are offsets from that.
constexpr std::uint32_t MENU_UP = START + 1110;  // opening done (1.1 s), title still at rest

const Button QUIT = columnButton(SLOT_BOTTOM, L"QUIT");
const Button START_BUTTON = columnButton(SLOT_1, L"START");

class Startup : public GameTest {
protected:
    // Set in the constructor because gtest runs it before SetUp, so the value stands before any
    // set-up code runs.
    Startup() { loadData_ = false; }

    void TearDown() override { GameTest::TearDown(); }

    std::vector<std::string> soundNames() const {
        std::vector<std::string> names;
        // Cuts at the last separator of either kind, so "a/CLICK.WAV" gives "CLICK.WAV". Without a
        // separator, npos + 1 wraps to 0 and the whole path is kept.
        for (const auto& s : headless::sounds()) names.push_back(s.path.substr(s.path.find_last_of("/\\") + 1));
        return names;
    }

    // Pixels of the frame ring and the panel outline, in window coordinates.
    static void expectFrameAndOutline(bool present) {
        const Color ring = present ? COLOR_WHITE : COLOR_BLACK;
        // The first point is spelled as a pair to give the list its element type; the other braces
        // convert to it.
        for (auto [x, y] : {std::pair{7, 7}, {613, 613}, {310, 7}, {7, 310}, {613, 310}, {310, 613}, {13, 13}}) {
            EXPECT_EQ(headless::shownPixel(x, y), ring) << x << "," << y;
        }
        // One pixel beyond the ring's outer edge, at 6 and at 614, stays black whether or not the
        // ring is shown, which pins the edge to 7 and 613.
        EXPECT_EQ(headless::shownPixel(6, 6), COLOR_BLACK);
        EXPECT_EQ(headless::shownPixel(614, 300), COLOR_BLACK);
        // Five nested outlines (624, 0)-(774, 264), drawing coordinates.
        for (int j = 0; j < 5; ++j) {
            // Outline j runs from (624 + j, j) to (774 - j, 264 - j), so the innermost is (628,
            // 4)-(770, 260). Probing at x 700 and y 132 stays away from the rounded corners.
            EXPECT_EQ(headless::shownPixel(win(700), win(j)), ring) << "top layer " << j;
            EXPECT_EQ(headless::shownPixel(win(624 + j), win(132)), ring) << "left layer " << j;
            EXPECT_EQ(headless::shownPixel(win(774 - j), win(132)), ring) << "right layer " << j;
            EXPECT_EQ(headless::shownPixel(win(700), win(264 - j)), ring) << "bottom layer " << j;
        }
        EXPECT_EQ(headless::shownPixel(win(624), win(0)), COLOR_BLACK) << "rounded corner";
    }
};

TEST_F(Startup, MenuThenQuitPlaysTheFarewellAndReturnsZero) {
    bool checkedMenu = false;
    // The callbacks run inside runProgram, so they are registered first. Each sets a flag that is
    // checked afterwards; without it, a callback that never ran would pass unnoticed.
    headless::at(MENU_UP, [&] {
        expectFrameAndOutline(true);
        // Buttons at rest have dark grey outlines.
        EXPECT_EQ(headless::shownPixel(win(700), win(SLOT_1)), COLOR_DARK_GREY);
        EXPECT_EQ(headless::shownPixel(win(700), win(SLOT_BOTTOM)), COLOR_DARK_GREY);
        EXPECT_EQ(headless::shownPixel(win(150 + 125), win(250)), COLOR_DARK_GREY) << "title at rest";
    });
    // 17 rows below the top is about the middle of a button 35 high.
    headless::mouseAt(MENU_UP + 10, MOUSE_MOVE, win(700), win(SLOT_1 + 17));
    headless::at(MENU_UP + 20, [&] {
        EXPECT_EQ(headless::shownPixel(win(700), win(SLOT_1)), COLOR_WHITE) << "hovered START";
        // The fifth row is probed as well as the first, so a highlight that recoloured just the
        // outermost layer would fail.
        EXPECT_EQ(headless::shownPixel(win(700), win(SLOT_1 + 4)), COLOR_WHITE);
        EXPECT_EQ(headless::shownPixel(win(700), win(SLOT_2)), COLOR_DARK_GREY);
        checkedMenu = true;
    });
    fixture::clickButton(MENU_UP + 100, QUIT);
    // The farewell: thanks while the outlines and the frame go (1.2 s), then
    // goodbye on a black board for 2 s.
    bool thanked = false, greeted = false;
    headless::at(MENU_UP + 200, [&] { thanked = fixture::shows(FAREWELL_THANKS, BOARD_TEXT_RECT); });
    // 2200 ms after the click: past the 1200 ms in which the outlines and frame go, and before the
    // end at 3200 ms.
    headless::at(MENU_UP + 2300, [&] {
        greeted = fixture::shows(FAREWELL_GOODBYE, BOARD_TEXT_RECT) &&
                  !fixture::shows(FAREWELL_THANKS, BOARD_TEXT_RECT);
    });
    EXPECT_EQ(runProgram(), 0);
    EXPECT_TRUE(checkedMenu);
    EXPECT_TRUE(thanked);
    EXPECT_TRUE(greeted);
    EXPECT_EQ(soundNames(), (std::vector<std::string>{"LOAD.WAV", "CLICK.WAV", "QUIT.WAV"}));
    // The farewell lasts 5 x 40 + 100 x 10 + 2000 ms after the click.
    EXPECT_GE(headless::now(), MENU_UP + 100 + 3200);
    // The run must end between 5410 and 5530 on the clock; the 120 ms are slack for the steps
    // around the fixed waits.
    EXPECT_LE(headless::now(), MENU_UP + 100 + 3200 + 120);
    // The last picture can still be read after the window has closed, and the farewell must have
    // left it black.
    expectFrameAndOutline(false);
    EXPECT_FALSE(headless::windowIsOpen());
}

TEST_F(Startup, EscOnTheMenuLeavesAfterTheOpening) {
    headless::keyAt(MENU_UP + 50, Key::Escape, true);
    EXPECT_EQ(runProgram(), 0);
    // Leaving by key gives no CLICK.WAV, which tells this way out from the QUIT button.
    EXPECT_EQ(soundNames(), (std::vector<std::string>{"LOAD.WAV", "QUIT.WAV"}));
    EXPECT_LE(headless::now(), MENU_UP + 60 + 3200 + 120);
}

TEST_F(Startup, EscHeldFromTheStartEndsTheMenuBeforeItsFirstPass) {
    // Sets the key's state before the run instead of scheduling a press, so Esc is already down
    // when the menu first looks. The opening and the farewell still play, as their two sounds
    // show.
    headless::setKey(Key::Escape, true);
    EXPECT_EQ(runProgram(), 0);
    EXPECT_EQ(soundNames(), (std::vector<std::string>{"LOAD.WAV", "QUIT.WAV"}));
}

TEST_F(Startup, AnyMissingDataFileShowsTheErrorScreen) {
    for (const char* name : {"CUSTOM.QZ3", "DIF_EASY.QZ3", "DIF_NORMAL.QZ3", "DIF_DIFFICULT.QZ3", "DIF_INSANE.QZ3"}) {
        SCOPED_TRACE(name);
        // Each pass must lack exactly one file, so the contents are kept here and written back at
        // the end of the pass.
        const std::string kept = fixture::readFile(dataFile(name));
        fixture::fs::remove(dataFile(name));
        headless::reset();
        // This global outlives a run; clearing it keeps the previous pass's click on QUIT out of
        // the next one.
        lastMouseMessage = MouseMessage{};
        bool sawError = false;
        headless::at(MENU_UP, [&] {
            expectFrameAndOutline(true);
            EXPECT_EQ(headless::shownPixel(win(700), win(SLOT_BOTTOM)), COLOR_DARK_GREY) << "QUIT";
            EXPECT_TRUE(fixture::shows(QUIT_CAPTION, Rect{624, SLOT_BOTTOM, 774, SLOT_BOTTOM + 35}));
            EXPECT_EQ(headless::shownPixel(win(700), win(SLOT_1)), COLOR_BLACK) << "no menu buttons";
            for (const PlacedText& line : ERROR_LINES) {
                EXPECT_TRUE(fixture::shows(line.text, line.rect)) << toUtf8(line.text);
            }
            sawError = true;
        });
        fixture::clickButton(MENU_UP + 100, QUIT);
        // Leaving through QUIT counts as a normal exit, even from the error screen.
        EXPECT_EQ(runProgram(), 0);
        EXPECT_TRUE(sawError);
        EXPECT_EQ(soundNames(), (std::vector<std::string>{"LOAD.WAV", "ERROR.WAV", "CLICK.WAV", "QUIT.WAV"}));
        fixture::writeFile(dataFile(name), kept);
    }
}

// Whatever makes a data file unusable, the game shows the error screen
// (it neither hangs nor starts on made-up values) and says on stderr, in one
// line, which file and why. (Windows has no FIFO and no endless device.)
TEST_F(Startup, EveryUnusableDataFileShowsTheErrorScreenAndSaysWhy) {
    struct Case {
        const char* file;
        // Called once the real file is gone, with its path free. Returning true without creating
        // anything is how the "missing" cases are made.
        std::function<bool(const fixture::fs::path&)> make;  // false: not on this system
        std::string reason;
    };
    namespace fs = fixture::fs;
    const std::vector<Case> cases = {
        {"CUSTOM.QZ3", [](const fs::path&) { return true; }, "CUSTOM.QZ3: missing"},
        {"DIF_INSANE.QZ3", [](const fs::path&) { return true; }, "DIF_INSANE.QZ3: missing"},
        {"CUSTOM.QZ3", [](const fs::path& p) { return fs::create_directory(p); }, "CUSTOM.QZ3: not a regular file"},
        {"CUSTOM.QZ3", testsystem::makeFifo, "CUSTOM.QZ3: not a regular file"},
        {"CUSTOM.QZ3", testsystem::linkEndlessDevice, "CUSTOM.QZ3: not a regular file"},
        {"DIF_EASY.QZ3", testsystem::linkEndlessDevice, "DIF_EASY.QZ3: not a regular file"},
        {"CUSTOM.QZ3",
         [](const fs::path& p) {
             // 4 is the first value past the allowed 0 to 3.
             fixture::writeFile(p, "highScore = 5\ndifficulty = 4\n");
             return true;
         },
         "CUSTOM.QZ3: difficulty 4 out of range 0 to 3, read from line 2 (\"difficulty = 4\")"},
        {"CUSTOM.QZ3",
         [](const fs::path& p) {
             // Values are taken by position, not by name: the second line supplies the difficulty
             // although it says highScore. The quoted line in the message must not include the
             // carriage return.
             fixture::writeFile(p, "highScore = 50\r\nhighScore = 7\r\ndifficulty = 1\r\n");
             return true;
         },
         "CUSTOM.QZ3: difficulty 7 out of range 0 to 3, read from line 2 (\"highScore = 7\")"},
        {"CUSTOM.QZ3",
         [](const fs::path& p) {
             std::string utf16 = "\xFF\xFE";
             // The braces matter: they build a string of two characters, the letter and a zero
             // byte, while parentheses would mean a count and a fill character. The zero byte
             // splits "57", so 5 becomes the high score and 7 the difficulty.
             for (char ch : std::string("highScore = 57\r\ndifficulty = 1\r\n")) utf16 += std::string{ch, '\0'};
             fixture::writeFile(p, utf16);
             return true;
         },
         "CUSTOM.QZ3: difficulty 7 out of range 0 to 3; the file is UTF-16 text, and the game reads plain ASCII text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        const std::string kept = fixture::readFile(dataFile(c.file));
        fs::remove(dataFile(c.file));
        // The system cannot make this kind of file, so the case is skipped, after the original is
        // put back for the next ones.
        if (!c.make(dataFile(c.file))) {
            fixture::writeFile(dataFile(c.file), kept);
            continue;
        }
        headless::reset();
        lastMouseMessage = MouseMessage{};
        bool sawError = false;
        headless::at(MENU_UP, [&] {
            sawError = fixture::shows(ERROR_LINES[1].text, ERROR_LINES[1].rect) &&
                       fixture::shows(QUIT_CAPTION, Rect{624, SLOT_BOTTOM, 774, SLOT_BOTTOM + 35});
        });
        fixture::clickButton(MENU_UP + 100, QUIT);
        // Capturing starts right before the run, so the text checked below holds nothing from the
        // set-up.
        testing::internal::CaptureStderr();
        EXPECT_EQ(runProgram(), 0);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(sawError);
        // Searching backwards from position 0 can match only at the very start, so this is a
        // "begins with" test.
        EXPECT_EQ(err.rfind("snake3: ", 0), 0u) << err;
        // The first newline must also be the last character. Empty output would pass here, as both
        // sides are then npos, but the prefix check above catches it.
        EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
        EXPECT_NE(err.find(c.reason + "\n"), std::string::npos) << err;
        // Takes away the directory, pipe or link itself before restoring; writing through a
        // leftover link or pipe would not bring back a regular file.
        fs::remove(dataFile(c.file));
        fixture::writeFile(dataFile(c.file), kept);
    }
}

TEST_F(Startup, ErrorScreenIgnoresKeys) {
    fixture::fs::remove(settingsFile());
    headless::keyAt(MENU_UP, Key::Escape, true);
    // If Esc did work, the 3.2 s farewell would be over well before this limit and runProgram
    // would return instead of throwing.
    headless::setTimeLimit(MENU_UP + 5000);
    EXPECT_THROW(runProgram(), headless::TimeLimitReached) << "only QUIT leaves the error screen";
}

TEST_F(Startup, NoDisplayIsOneClearLineAndAFailingExit) {
    headless::failNextOpen("cannot open the game window: no display");
    testing::internal::CaptureStderr();
    EXPECT_NE(runProgram(), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "snake3: cannot open the game window: no display\n");
    // No sound at all means the run stopped before the opening's LOAD.WAV.
    EXPECT_TRUE(headless::sounds().empty());
}

}  // namespace
