// Tests of the six foods: what eating each does to the snake, placement by chance, colours.
#include <cstdlib>
#include <string>
#include <vector>

#include "app/sounds.h"
#include "fixture.h"
#include "game/board.h"
#include "game/food.h"
#include "game/random.h"
#include "game/snake.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace {

using fixture::win;

// Checks what a food does to a snake's length, score, delay and effect, where place() puts it and
// which colour it is drawn in. SetUp() brings elapsedMs() to 1000, and the expected timer values
// rely on that reading. The eating tests rebuild the board first and then lay the snake with
// layOut(), because layOut() writes its cells into the board that resetBoard() clears. One test
// calls eaten() directly to isolate the food's own effect, the other goes through step() to
// include the poison's bite. The placement tests replay a seeded generator or block every cell a
// food may take.
class FoodTest : public fixture::GameTest {
protected:
    FoodTest() { loadData_ = false; }

    void SetUp() override {
        fixture::GameTest::SetUp();
        fixture::setTestRules(6);
        resetBoard();
        headless::advance(1000);
    }

    // A snake of the length given on row 50, its head on (50, 50), moving right.
    void layOut(int length) {
        // The length goes into the settings before init(), which builds the node list that the
        // loop below then lays out.
        settings.snakeLength = length;
        snake.init();
        int x = 50;
        for (Node* n = snake.head; n != nullptr; n = n->next, --x) {
            n->x = x;
            n->y = 50;
            // The trail node gets a position but no mark on the board, so its cell still reads as
            // empty.
            if (n != snake.trail) {
                board[x][50] = CELL_SNAKE;
            }
        }
        snake.direction = snake.nextDirection = 1;
        // A last step one second back is far longer than the delays used here, so a step() called
        // straight away is due.
        snake.lastStep = elapsedMs() - 1000;
    }

    Snake snake;
};

// How eating changes the effect's clock: Kept leaves duration and start alone, Fresh starts the
// food's own duration now, Extended adds the food's duration to the running one and keeps the old
// start.
enum class Timer { Kept, Fresh, Extended };

struct EatCase {
    std::string name;
    int kind;
    // Effects by number, as the table uses them: 0 none, 1 invincible, 2 poisoned, 3 speeding, 4
    // slow, 5 invisible.
    int effectBefore;
    int delayBefore;
    // What eaten() returns: 1 when a poisoned, speeding, slow or invisible food takes effect, 0
    // for normal and invincible food and for whatever is eaten while invincible.
    int result;
    int effectAfter;
    Timer timer;
    // Speeding takes 5 off the delay but stops at 5, slow adds 5 but stops at 50. From 8, speeding
    // would reach 3, so the delay becomes 5 and the score bonus is due.
    int delayAfter;
    int lengthAfter;
    // An invincible snake scores double, judged by the effect before the bite: a first invincible
    // food gives 20, a second 40. A clamped delay adds the bonus to the food's own points:
    // speeding 7 + 3 * 7 = 28, slow 6 + 2 * 6 = 18.
    int scoreAfter;
};

TEST_F(FoodTest, EatenTable) {
    // Every case starts with 6 segments, a score of 100 and, when an effect
    // runs, 1000 ms of it that began at 400 ms; the clock reads 1000 ms.
    const std::vector<EatCase> cases = {
        {"normal", CELL_NORMAL_FOOD, 0, 20, 0, 0, Timer::Kept, 20, 8, 110},
        {"normal while invincible counts twice", CELL_NORMAL_FOOD, 1, 20, 0, 1, Timer::Kept, 20, 8, 120},
        {"invincible", CELL_INVINCIBLE_FOOD, 0, 20, 0, 1, Timer::Fresh, 20, 7, 120},
        {"invincible extends itself, score twice", CELL_INVINCIBLE_FOOD, 1, 20, 0, 1, Timer::Extended, 20, 7, 140},
        {"invincible replaces poison", CELL_INVINCIBLE_FOOD, 2, 20, 0, 1, Timer::Fresh, 20, 7, 120},
        {"poisoned: two segments and two points off", CELL_POISONED_FOOD, 0, 20, 1, 2, Timer::Fresh, 20, 4, 101},
        {"poisoned extends poison", CELL_POISONED_FOOD, 2, 20, 1, 2, Timer::Extended, 20, 4, 101},
        {"poisoned replaces speeding", CELL_POISONED_FOOD, 3, 20, 1, 2, Timer::Fresh, 20, 4, 101},
        {"poisoned is harmless while invincible", CELL_POISONED_FOOD, 1, 20, 0, 1, Timer::Kept, 20, 6, 100},
        {"speeding", CELL_SPEEDING_FOOD, 0, 20, 1, 3, Timer::Fresh, 15, 7, 107},
        {"speeding down to the floor, no bonus", CELL_SPEEDING_FOOD, 0, 10, 1, 3, Timer::Fresh, 5, 7, 107},
        {"speeding below the floor: bonus 3x", CELL_SPEEDING_FOOD, 0, 8, 1, 3, Timer::Fresh, 5, 7, 128},
        {"speeding extends speeding", CELL_SPEEDING_FOOD, 3, 20, 1, 3, Timer::Extended, 15, 7, 107},
        {"speeding replaces slow", CELL_SPEEDING_FOOD, 4, 20, 1, 3, Timer::Fresh, 15, 7, 107},
        {"speeding while invincible: score twice only", CELL_SPEEDING_FOOD, 1, 20, 0, 1, Timer::Kept, 20, 7, 114},
        {"slow", CELL_SLOW_FOOD, 0, 20, 1, 4, Timer::Fresh, 25, 7, 106},
        {"slow up to the ceiling, no bonus", CELL_SLOW_FOOD, 0, 45, 1, 4, Timer::Fresh, 50, 7, 106},
        {"slow above the ceiling: bonus 2x", CELL_SLOW_FOOD, 0, 48, 1, 4, Timer::Fresh, 50, 7, 118},
        {"slow while invincible: score twice only", CELL_SLOW_FOOD, 1, 48, 0, 1, Timer::Kept, 48, 7, 112},
        {"invisible", CELL_INVISIBLE_FOOD, 0, 20, 1, 5, Timer::Fresh, 20, 7, 109},
        {"invisible extends invisible", CELL_INVISIBLE_FOOD, 5, 20, 1, 5, Timer::Extended, 20, 7, 109},
        {"invisible while invincible: score twice only", CELL_INVISIBLE_FOOD, 1, 20, 0, 1, Timer::Kept, 20, 7, 118},
    };
    for (const EatCase& c : cases) {
        SCOPED_TRACE(c.name);
        resetBoard();
        layOut(6);
        snake.score = 100;
        snake.delay = c.delayBefore;
        snake.effect = c.effectBefore;
        snake.effectDuration = c.effectBefore != 0 ? 1000 : 0;
        // The start is set even when no effect runs, so that a Kept case also shows that eaten()
        // left it untouched.
        snake.effectStart = 400;
        // The sound record grows from case to case, so each case counts from here and expects
        // exactly one more.
        const std::size_t soundsBefore = headless::sounds().size();

        auto food = makeFood(c.kind);
        ASSERT_NE(food, nullptr);
        food->init();
        EXPECT_EQ(food->eaten(snake), c.result);

        EXPECT_EQ(snake.effect, c.effectAfter);
        EXPECT_EQ(snake.delay, c.delayAfter);
        EXPECT_EQ(snake.length, c.lengthAfter);
        EXPECT_EQ(snake.score, c.scoreAfter);
        switch (c.timer) {
        case Timer::Kept:
            EXPECT_EQ(snake.effectDuration, c.effectBefore != 0 ? 1000 : 0);
            EXPECT_EQ(snake.effectStart, 400);
            break;
        case Timer::Fresh:
            EXPECT_EQ(snake.effectDuration, food->duration);
            EXPECT_EQ(snake.effectStart, 1000);
            break;
        // With 1000 ms running since 400, the sum goes into the duration alone; moving the start
        // as well would give the player extra time.
        case Timer::Extended:
            EXPECT_EQ(snake.effectDuration, 1000 + food->duration);
            EXPECT_EQ(snake.effectStart, 400);
            break;
        }
        ASSERT_EQ(headless::sounds().size(), soundsBefore + 1);
        EXPECT_EQ(headless::sounds().back().path,
                  hostPath(c.kind == CELL_NORMAL_FOOD ? SOUND_NORMAL_FOOD : SOUND_SPECIAL_FOOD));
    }
}

// A snake cannot shrink below 2 segments, and having to do so kills it. From length 5 the food
// leaves 3 and the bite 2, with a score of 50 - 2 + 3 - 1 = 50. From length 4 the food already
// leaves 2, so the bite kills at 50 - 2 + 3 = 51.
TEST_F(FoodTest, EatingThroughAStepWithThePoisonsExtraBite) {
    struct Case {
        std::string name;
        int kind;
        int effectBefore;
        int lengthBefore;
        int result;
        int lengthAfter;
        int effectAfter;
        int scoreAfter;  // from 50: a point off per segment lost, the food's score on
    };
    // The poisoned food takes 2 segments, the poison one more in the same step.
    const std::vector<Case> cases = {
        {"poison at length 2 kills", CELL_POISONED_FOOD, 0, 2, -1, 2, EFFECT_DEAD, 53},
        {"poison at length 3 kills", CELL_POISONED_FOOD, 0, 3, -1, 2, EFFECT_DEAD, 52},
        {"poison at length 4 kills in the step", CELL_POISONED_FOOD, 0, 4, -1, 2, EFFECT_DEAD, 51},
        {"poison at length 5 leaves 2", CELL_POISONED_FOOD, 0, 5, 12, 2, EFFECT_POISONED, 50},
        {"poison at length 2 while invincible", CELL_POISONED_FOOD, 1, 2, 12, 2, EFFECT_INVINCIBLE, 50},
        {"invincible food ends the poison at once", CELL_INVINCIBLE_FOOD, 2, 3, 11, 4, EFFECT_INVINCIBLE, 70},
        {"a slow food replaces the poison before it bites", CELL_SLOW_FOOD, 2, 3, 14, 4, EFFECT_SLOW, 56},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetBoard();
        layOut(c.lengthBefore);
        snake.score = 50;
        snake.effect = c.effectBefore;
        // Long enough that the earlier effect cannot run out during the step, so a change of
        // effect comes from the food or from death.
        snake.effectDuration = c.effectBefore != 0 ? 100000 : 0;
        snake.effectStart = elapsedMs();
        // The cell right of the head, which the step to the right enters.
        board[51][50] = static_cast<std::uint32_t>(c.kind);

        EXPECT_EQ(snake.step(), c.result);
        EXPECT_EQ(snake.length, c.lengthAfter);
        EXPECT_EQ(snake.effect, c.effectAfter);
        EXPECT_EQ(snake.score, c.scoreAfter);
        // A living head takes the food's cell; a dead one leaves the board as it is.
        EXPECT_EQ(board[51][50], c.result == -1 ? static_cast<std::uint32_t>(c.kind) : CELL_SNAKE);
    }
}

// A seed whose first gameRandom() % 100 is the value given.
unsigned seedForFirstRoll(int roll) {
    // The search has no upper limit, so the roll must lie in 0 to 99. It leaves the generator one
    // draw on, and callers must seed it again.
    for (unsigned seed = 1;; ++seed) {
        seedGameRandom(seed);
        if (gameRandom() % 100 == roll) {
            return seed;
        }
    }
}

// The chance counts in whole percent, rounded down, and the roll must be below it: 0.3 accepts 29
// but not 30, and 0.005 becomes 0 and accepts nothing.
TEST_F(FoodTest, PlaceByChanceThenXThenY) {
    struct Case {
        double chance;
        int roll;  // gameRandom() % 100 of the chance test
        bool placed;
    };
    const Case cases[] = {
        {0, 0, false},     {0, 99, false},   {0.005, 0, false}, {0.01, 0, true},  {0.01, 1, false},
        {0.3, 29, true},   {0.3, 30, false}, {1, 99, true},     {1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("chance " + std::to_string(c.chance) + ", roll " + std::to_string(c.roll));
        resetBoard();
        const unsigned seed = seedForFirstRoll(c.roll);
        seedGameRandom(seed);
        // Skips the chance roll; the next two draws are the ones place() should use for x and y.
        gameRandom();
        const int second = gameRandom();
        const int third = gameRandom();

        SlowFood food;
        food.init();
        food.chance = c.chance;
        // Seeding again right before place() makes it see the same three draws, whatever was drawn
        // since.
        seedGameRandom(seed);
        EXPECT_EQ(food.place(), c.placed);
        if (c.placed) {
            // The remainder keeps coordinates in 1 to 98: a draw of 97 gives 98, a draw of 98
            // gives 1. The board is empty, so the first cell drawn is free.
            EXPECT_EQ(food.x, second % 98 + 1);
            EXPECT_EQ(food.y, third % 98 + 1);
            EXPECT_EQ(board[food.x][food.y], CELL_SLOW_FOOD);
        } else {
            EXPECT_EQ(gameRandom(), second) << "a failed attempt draws only its chance roll";
            for (int x = 1; x <= 99; ++x) {
                for (int y = 1; y <= 99; ++y) {
                    ASSERT_EQ(board[x][y], CELL_EMPTY);
                }
            }
        }
    }
}

// Column 99 and row 99 stay free but lie outside the foods' range, so place() must give up without
// using them.
TEST_F(FoodTest, PlaceOnAFullFoodRangeFails) {
    for (int x = 1; x <= 98; ++x) {
        for (int y = 1; y <= 98; ++y) {
            board[x][y] = CELL_SNAKE;
        }
    }
    NormalFood food;
    food.init();
    EXPECT_FALSE(food.place());
    for (int i = 1; i <= 99; ++i) {
        EXPECT_EQ(board[99][i], CELL_EMPTY);
        EXPECT_EQ(board[i][99], CELL_EMPTY);
    }
}

TEST_F(FoodTest, EachKindIsDrawnInItsColour) {
    struct Case {
        int kind;
        Color colour;
    };
    const Case cases[] = {
        {CELL_NORMAL_FOOD, COLOR_WHITE},       {CELL_INVINCIBLE_FOOD, COLOR_LIGHT_RED},
        {CELL_POISONED_FOOD, COLOR_LIGHT_MAGENTA}, {CELL_SPEEDING_FOOD, COLOR_LIGHT_GREEN},
        {CELL_SLOW_FOOD, COLOR_YELLOW},        {CELL_INVISIBLE_FOOD, COLOR_DARK_GREY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        auto food = makeFood(c.kind);
        ASSERT_NE(food, nullptr);
        EXPECT_EQ(food->kind, c.kind);
        // The cell code is the same for all six kinds; the board stores the kind instead, as the
        // check after place() shows.
        EXPECT_EQ(food->cellCode, 2);
        food->init();
        ASSERT_TRUE(food->place());
        EXPECT_EQ(board[food->x][food->y], static_cast<std::uint32_t>(c.kind));
        food->draw();
        // A cell's mark covers 6 * x - 2 to 6 * x + 2, so this is its middle pixel: for x = 10,
        // pixel 60 of 58 to 62.
        EXPECT_EQ(headless::canvasPixel(win(6 * food->x), win(6 * food->y)), c.colour);
        food->erase();
        EXPECT_EQ(headless::canvasPixel(win(6 * food->x), win(6 * food->y)), COLOR_BLACK);
    }
    // A code that is no food yields null instead of a default food, so callers have to check the
    // result.
    EXPECT_EQ(makeFood(CELL_SNAKE), nullptr);
}

}  // namespace
