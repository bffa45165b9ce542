// Tests of the status panel: labels, score and high score, time left, the legend, clearing.
#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fixture.h"
#include "game/message_interface.h"
#include "game/snake.h"
#include "platform/clock.h"

namespace {

using fixture::win;

// Base of the tests below. GoogleTest constructs the fixture before it calls SetUp, so a flag set
// in this constructor already holds when SetUp runs.
class PanelTest : public fixture::GameTest {
protected:
    PanelTest() { loadData_ = false; }
};


// The rectangle holds exactly the text as drawn alone into the cleared
// rectangle. (Redraws the rectangle to compare.)
void expectShows(const Rect& r, const std::wstring& text, int format) {
    // The copy has to come first, because the clear and the redraw destroy what the panel drew.
    // Stray pixels of an earlier text show up as a difference, since the comparison text starts
    // from a cleared slot. Afterwards the slot holds the expected text even if the check failed.
    const std::vector<Color> shown = fixture::grab(r);
    clearRect(r.left, r.top, r.right, r.bottom);
    drawTextInRect(text, r, format);
    EXPECT_TRUE(shown == fixture::grab(r)) << "expected \"" << std::string(text.begin(), text.end()) << "\" at (" << r.left
                                  << ", " << r.top << ")";
}

constexpr Rect SCORE_SLOT{720, 10, 760, 40};
constexpr Rect HIGH_SCORE_SLOT{720, 45, 760, 75};
constexpr Rect TIME_LEFT_SLOT{650, 200, 750, 225};

TEST_F(PanelTest, RunDrawsTheLabelsAndStartingValues) {
    // Set before run(), which draws the high score. 120 differs from the starting score 0, so
    // swapped slots would be noticed.
    settings.highScore = 120;
    MessageInterface panel;
    EXPECT_EQ(panel.run(), 0);
    expectShows({630, 10, 710, 40}, L"Score:", TEXT_RIGHT);
    expectShows(SCORE_SLOT, L"0", TEXT_CENTER);
    expectShows({630, 45, 710, 75}, L"High Score:", TEXT_RIGHT);
    expectShows(HIGH_SCORE_SLOT, L"120", TEXT_CENTER);
    expectShows({650, 175, 750, 200}, L"Time Left:", TEXT_CENTER);
    expectShows(TIME_LEFT_SLOT, L"NONE", TEXT_CENTER);
}

TEST_F(PanelTest, ScoresAreShownWholeAndClippedToTheirSlot) {
    // Wider values than the slot holds come from a hand-edited settings file.
    const int values[] = {0, 7, 42, 1234567, 12345678, INT_MAX};
    // The slot is 40 wide, so the ten digits of INT_MAX are cut at both sides when centred. The
    // comparison text is cut the same way, so a shortened or left-aligned number would not match.
    for (int value : values) {
        SCOPED_TRACE(value);
        settings.highScore = value;
        MessageInterface panel;
        panel.run();
        expectShows(HIGH_SCORE_SLOT, std::to_wstring(value), TEXT_CENTER);
        panel.showScore(value);  // drawn over the "0" of run
        expectShows(SCORE_SLOT, std::to_wstring(value), TEXT_CENTER);
    }
}

TEST_F(PanelTest, AShorterScoreLeavesNoTraceOfTheLongerOne) {
    MessageInterface panel;
    panel.run();
    panel.showScore(8);
    // Baseline taken while only narrow numbers have been in the slot. The centred 1000 reaches
    // further to both sides than 8, so repainting just the box of the new digit would leave parts
    // of it behind.
    const std::vector<Color> alone = fixture::grab(SCORE_SLOT);
    panel.showScore(1000);
    panel.showScore(8);
    EXPECT_TRUE(alone == fixture::grab(SCORE_SLOT)) << "edges of 1000 left around the 8";
}

TEST_F(PanelTest, TimeLeftClearsItsSlotAndCountsFromStartPlusDuration) {
    // Weeks into the run, past where a 32-bit millisecond count turns negative.
    headless::advance((std::uint64_t{1} << 31) + 5000);
    // Read once for all cases: the exact texts below hold only while the headless clock stands
    // still.
    const std::int64_t now = elapsedMs();
    struct Case {
        int effect;
        int duration;
        std::int64_t start;
        std::wstring text;
    };
    // The expected value is start + duration - now, for example (now - 1200) + 5000 - now = 3800.
    // Without an effect the text is NONE even with a duration of 3000, and a negative rest is
    // shown as it is. In the last case start + duration passes 2^32, so the sum needs 64 bits.
    const std::vector<Case> cases = {
        {EFFECT_NONE, 0, 0, L"NONE"},
        {EFFECT_NONE, 3000, now, L"NONE"},
        {EFFECT_SPEEDING, 5000, now - 1200, L"3800 ms"},
        {EFFECT_INVISIBLE, 9000, now - 8000, L"1000 ms"},  // an extended effect: the larger total
        {EFFECT_INVINCIBLE, 0, now - 700, L"0 ms"},        // untimed
        {EFFECT_SLOW, 1000, now - 1003, L"-3 ms"},         // ran out since the last step
        {EFFECT_DEAD, DEAD_DURATION, now, L"1000000 ms"},
        {EFFECT_POISONED, INT_MAX, now, L"2147483647 ms"},
    };
    MessageInterface panel;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        Snake snake;
        snake.effect = c.effect;
        snake.effectDuration = c.duration;
        snake.effectStart = c.start;
        // A white slot makes showTimeLeft do its own clearing; on a black one a missing clear
        // would go unnoticed.
        setFillColor(COLOR_WHITE);
        solidRect(TIME_LEFT_SLOT.left, TIME_LEFT_SLOT.top, TIME_LEFT_SLOT.right, TIME_LEFT_SLOT.bottom);
        panel.showTimeLeft(snake);
        expectShows(TIME_LEFT_SLOT, c.text, TEXT_CENTER);
    }
}

TEST_F(PanelTest, LegendReplacesTheLowerPanel) {
    MessageInterface panel;
    panel.run();
    setFillColor(COLOR_WHITE);
    solidRect(640, 110, 760, 125);  // a mark above the legend
    solidRect(640, 155, 760, 255);  // and one where the legend goes
    panel.paint();

    struct Row {
        Color colour;
        int swatchTop;
        Rect text;
        std::wstring name;
    };
    const std::vector<Row> rows = {
        {COLOR_LIGHT_RED, 135, {670, 130, 760, 150}, L"INVINCIBLE"},
        {COLOR_LIGHT_MAGENTA, 160, {670, 155, 760, 175}, L"POISONOUS"},
        {COLOR_LIGHT_GREEN, 185, {670, 180, 760, 200}, L"SPEEDING"},
        {COLOR_YELLOW, 210, {670, 205, 760, 225}, L"SLOW"},
        {COLOR_DARK_GREY, 235, {670, 230, 760, 250}, L"INVISIBLE"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name.begin(), row.name.end()));
        // Samples the diagonal, for the first row (650, 135), (655, 140) and (660, 145), so both
        // end corners belong to the swatch. The black pixel at x = 661 then fixes its right edge.
        for (int d = 0; d <= 10; d += 5) {
            EXPECT_EQ(headless::canvasPixel(win(650 + d), win(row.swatchTop + d)), row.colour);
        }
        EXPECT_EQ(headless::canvasPixel(win(661), win(row.swatchTop + 5)), COLOR_BLACK);
        expectShows(row.text, row.name, TEXT_LEFT);
    }
    // Cleared below y = 149, untouched above: the score rows stay.
    EXPECT_EQ(headless::canvasPixel(win(640), win(200)), COLOR_BLACK);
    EXPECT_EQ(headless::canvasPixel(win(700), win(153)), COLOR_BLACK);
    EXPECT_EQ(headless::canvasPixel(win(700), win(120)), COLOR_WHITE);
    expectShows({630, 10, 710, 40}, L"Score:", TEXT_RIGHT);
}

TEST_F(PanelTest, EraseCloseAndDestructionClearThePanelButNotItsOutline) {
    // Each way takes the unique_ptr by reference so that the last one can reset it. After erase
    // and close the panel is still alive while the pixels are checked, so its destructor cannot do
    // the clearing for them.
    const std::vector<std::pair<std::string, std::function<void(std::unique_ptr<MessageInterface>&)>>> ways = {
        {"erase", [](auto& p) { p->erase(); }},
        {"close", [](auto& p) { p->close(); }},
        {"destroy", [](auto& p) { p.reset(); }},
    };
    for (const auto& [name, clear] : ways) {
        SCOPED_TRACE(name);
        // Drawn anew for each way, and before the panel runs, so that run() is also held to
        // leaving the outline alone.
        setLineColor(COLOR_WHITE);
        roundRect(628, 4, 770, 260, 20, 20);  // the innermost outline
        setFillColor(COLOR_WHITE);
        solidRect(640, 10, 760, 250);
        auto panel = std::make_unique<MessageInterface>();
        panel->run();
        clear(panel);
        for (int y = 10; y <= 250; y += 20) {
            for (int x = 640; x <= 760; x += 20) {
                ASSERT_EQ(headless::canvasPixel(win(x), win(y)), COLOR_BLACK) << "(" << x << ", " << y << ")";
            }
        }
        // These points lie on the straight sides, clear of the corners, which curve over the first
        // 10 pixels.
        EXPECT_EQ(headless::canvasPixel(win(628), win(130)), COLOR_WHITE);
        EXPECT_EQ(headless::canvasPixel(win(770), win(130)), COLOR_WHITE);
        EXPECT_EQ(headless::canvasPixel(win(700), win(4)), COLOR_WHITE);
    }
}

}  // namespace
