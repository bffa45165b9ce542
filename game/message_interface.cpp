// The status panel: labels and values during play, the legend during a pause.
#include "message_interface.h"

#include <cstdint>
#include <cwchar>
#include <limits>

#include "../app/settings.h"
#include "../app/trace.h"
#include "../platform/clock.h"
#include "board.h"
#include "food_look.h"
#include "snake.h"

namespace {
// Rects are left, top, right, bottom. The slots all lie inside the area 629 to 769 by 5 to 259
// that erase() clears; one moved outside it would leave its text behind.
constexpr Rect SCORE_LABEL{630, 10, 710, 40};
constexpr Rect SCORE_VALUE{720, 10, 760, 40};
constexpr Rect HIGH_SCORE_LABEL{630, 45, 710, 75};
constexpr Rect HIGH_SCORE_VALUE{720, 45, 760, 75};
constexpr Rect TIME_LEFT_LABEL{650, 175, 750, 200};
constexpr Rect TIME_LEFT_VALUE{650, 200, 750, 225};
// Where the game-over line shows after a game.
constexpr Rect REPLAY_MARK{650, 90, 750, 120};

// Room for any 32-bit value; a value wider than its slot is clipped there.
constexpr std::size_t NUMBER_BUFFER = 12;
// "-2147483648 ms" and the terminator.
constexpr std::size_t TIME_BUFFER = 15;

// Does not clear the slot: a caller that replaces an older number must do so first, as showScore()
// does.
void drawNumber(int value, const Rect& slot) {
    wchar_t text[NUMBER_BUFFER];
    std::swprintf(text, NUMBER_BUFFER, L"%d", value);
    drawTextInRect(text, slot, TEXT_CENTER);
}
}  // namespace

MessageInterface::~MessageInterface() {
    clearRoundRect(629, 5, 769, 259, 20, 20);
}

void MessageInterface::paint() {
    // Takes away the Time Left label and value, at 175 to 225, where legend rows go; the score
    // rows above stay.
    clearRoundRect(629, 149, 769, 259, 20, 20);
    // The rows do not hold their cell code; it is counted up from the first special food, so
    // LEGEND must keep the order of the codes.
    int kind = static_cast<int>(CELL_INVINCIBLE_FOOD);
    for (const LegendRow& row : LEGEND) {
        if (settings.contrastColours) {
            // The food's mark at twice its size on the board.
            drawContrastMark(kind, row.swatch.left, row.swatch.top, 2);
        } else {
            setFillColor(row.colour);
            solidRect(row.swatch.left, row.swatch.top, row.swatch.right, row.swatch.bottom);
        }
        drawTextInRect(tr(row.name), row.text, TEXT_LEFT);
        ++kind;
    }
}

// Draws without clearing, so the panel must be empty before the call, and the score starts at "0"
// whatever the snake has.
int MessageInterface::run() {
    drawTextInRect(tr(SCORE_LABEL_TEXT), SCORE_LABEL, TEXT_RIGHT);
    drawTextInRect(tr(HIGH_SCORE_LABEL_TEXT), HIGH_SCORE_LABEL, TEXT_RIGHT);
    drawTextInRect(L"0", SCORE_VALUE, TEXT_CENTER);
    drawNumber(settings.highScore, HIGH_SCORE_VALUE);
    drawTextInRect(tr(TIME_LEFT_LABEL_TEXT), TIME_LEFT_LABEL, TEXT_CENTER);
    drawTextInRect(tr(NO_EFFECT_TEXT), TIME_LEFT_VALUE, TEXT_CENTER);
    if (settings.saveFailed) showSaveNotice();
    return 0;
}

void MessageInterface::erase() {
    clearRoundRect(629, 5, 769, 259, 20, 20);
}

void MessageInterface::close() {
    erase();
}

void MessageInterface::showScore(int score) {
    trace(TraceEvent::PanelRedraw);
    // A shorter score must not leave the edges of the longer one.
    clearRect(SCORE_VALUE.left, SCORE_VALUE.top, SCORE_VALUE.right, SCORE_VALUE.bottom);
    drawNumber(score, SCORE_VALUE);
}

void MessageInterface::restore(const Snake& snake, std::int64_t now) {
    // The order matters: erase() removes the legend, run() draws the labels with "0" and no
    // effect, and the last two calls replace those with the snake's values.
    erase();
    run();
    showScore(snake.score);
    showTimeLeft(snake, now);
}

void MessageInterface::showTimeLeft(const Snake& snake) { showTimeLeft(snake, elapsedMs()); }

void MessageInterface::showReplayMark(bool shown, bool fast) {
    clearRect(REPLAY_MARK.left, REPLAY_MARK.top, REPLAY_MARK.right, REPLAY_MARK.bottom);
    if (shown) drawTextInRect(tr(fast ? FAST_REPLAY_MARK_TEXT : REPLAY_MARK_TEXT), REPLAY_MARK, TEXT_CENTER);
}

void MessageInterface::showTimeLeft(const Snake& snake, std::int64_t now) {
    trace(TraceEvent::PanelRedraw);
    // Declared outside the branch because text may point into it until the drawing at the end.
    wchar_t number[TIME_BUFFER] = {};
    const wchar_t* text = NO_EFFECT_TEXT.c_str();
    if (snake.effect != EFFECT_NONE) {
        std::int64_t left = 0;
        // An effect with duration 0 has no end to count down to and shows as "0 ms".
        if (snake.effectDuration != 0) {
            // Started at 5000 with duration 8000, at 6500 it shows "6500 ms"; at 13020 it is past
            // its end and shows "-20 ms".
            left = snake.effectStart + snake.effectDuration - now;
            // The limits keep the number within 11 characters, so it fits TIME_BUFFER, and within
            // a long of 32 bits.
            if (left < std::numeric_limits<std::int32_t>::min()) {
                left = std::numeric_limits<std::int32_t>::min();
            } else if (left > std::numeric_limits<std::int32_t>::max()) {
                left = std::numeric_limits<std::int32_t>::max();
            }
        }
        std::swprintf(number, TIME_BUFFER, L"%ld ms", static_cast<long>(left));
        text = number;
    }
    clearRect(TIME_LEFT_VALUE.left, TIME_LEFT_VALUE.top, TIME_LEFT_VALUE.right, TIME_LEFT_VALUE.bottom);
    drawTextInRect(text, TIME_LEFT_VALUE, TEXT_CENTER);
}
