// Tests of the snake: its steps, turns, walls, wrapping, collisions, growth and shrinking.
#include <climits>
#include <string>
#include <vector>

#include "fixture.h"
#include "game/board.h"
#include "game/snake.h"
#include "platform/clock.h"

namespace {

using fixture::win;

// Moves a snake over a board with a clock that the tests advance by hand, and compares results,
// segments, board cells and painted pixels with worked tables. SetUp fixes the rules, layOut
// builds a body on chosen cells and makes a step due, and the test then sets direction and effect
// before it calls the snake. That order matters, because layOut runs init, which clears them. The
// segments are a doubly linked list that ends in one extra trail node, holding the cell the last
// segment left. Board, settings, canvas and clock outlive a table row, so rows reset the board,
// and clear the canvas where old paint could mislead.
class SnakeTest : public fixture::GameTest {
protected:
    // Set in the constructor so that it already holds when the base SetUp runs; the rules these
    // tests need are written by hand there instead.
    SnakeTest() { loadData_ = false; }

    void SetUp() override {
        fixture::GameTest::SetUp();
        settings.snakeDelay = 20;
        settings.snakeLength = 3;
        // Count 2 and score 10: one normal food adds two segments and ten points.
        settings.normal = FoodParams{2, 10, 0, 1.0};
        resetBoard();
        headless::advance(1000);  // the process clock away from 0
    }

    // Puts the segments on the cells given, head first, and the trail node
    // on trail; marks the segments on the board; a step is due at once.
    void layOut(const std::vector<Cell>& body, Cell trail) {
        // init takes the number of nodes from the settings, so the length has to be stored before
        // the call.
        settings.snakeLength = static_cast<int>(body.size());
        snake.init();
        Node* node = snake.head;
        for (const Cell& c : body) {
            node->x = c.x;
            node->y = c.y;
            board[c.x][c.y] = CELL_SNAKE;
            node = node->next;
        }
        // After the last segment exactly one node must remain, the trail. It gets a position but
        // no mark on the board, since it is not part of the body.
        ASSERT_EQ(node, snake.trail);
        node->x = trail.x;
        node->y = trail.y;
        // One second is far more than the delay of 20 ms. SetUp has moved the clock to at least
        // 1000, so the time does not become negative.
        snake.lastStep = elapsedMs() - 1000;
    }

    Snake snake;
};

// The cell's colour on the canvas.
Color cellColour(int x, int y) {
    // A cell is 6 units wide and high, so cell (50, 20) is probed at (300, 120) before win
    // converts the coordinates.
    return headless::canvasPixel(win(6 * x), win(6 * y));
}

// Segments behind a head moving in direction d; the trail follows the last.
std::vector<Cell> lineBehind(Cell head, int d, int n) {
    // Head (50, 50), direction 1 and n = 3 give (50, 50), (49, 50), (48, 50).
    std::vector<Cell> cells;
    for (int k = 0; k < n; ++k) {
        cells.push_back({head.x - k * directionDx(d), head.y - k * directionDy(d)});
    }
    return cells;
}

// One cell beyond the last of lineBehind for the same arguments: (47, 50) for head (50, 50),
// direction 1 and n = 3.
Cell trailBehind(Cell head, int d, int n) {
    return {head.x - n * directionDx(d), head.y - n * directionDy(d)};
}

// One call of step and its outcome. The field head is where the head must be afterwards: a wall
// death leaves it in place, while a death on the body still moves it onto the fatal cell.
struct StepCase {
    std::string name;
    std::vector<Cell> body;
    Cell trail;
    int direction;
    int nextDirection;
    bool wallHacker;
    int effect;
    std::vector<std::pair<Cell, std::uint32_t>> marks;  // board cells set beforehand
    int result;
    Cell head;
    int directionAfter;
};

// Builds a case from three segments in a line. Here the parameter head is the starting cell, and
// after fills the field head of the case.
StepCase straight(std::string name, Cell head, int d, int next, bool hacker, int effect, int result, Cell after,
                  int dirAfter, std::vector<std::pair<Cell, std::uint32_t>> marks = {}) {
    return {std::move(name), lineBehind(head, d, 3), trailBehind(head, d, 3), d, next, hacker, effect,
            std::move(marks), result, after, dirAfter};
}

// Directions run clockwise from 1 for right: 3 is down, 5 left, 7 up, the even ones are the
// diagonals, and 0 means none yet. Rows grow downwards. Two directions that differ by 4 are
// opposite, so a wish for 5 while moving in 1 is ignored.
TEST_F(SnakeTest, StepTable) {
    // All three segments share one cell, as they do after place. With no direction yet, a step
    // counts as done but the head stays, and its own cell does not kill it.
    const std::vector<Cell> coiled(3, Cell{50, 50});
    // A snake bent into a hook: moving down from its head enters the cell
    // of its last segment (length 4) or of a middle segment (length 5).
    const std::vector<Cell> hook4 = {{50, 50}, {51, 50}, {51, 51}, {50, 51}};
    const std::vector<Cell> hook5 = {{50, 50}, {51, 50}, {51, 51}, {50, 51}, {49, 51}};
    // The hook of four just after growing: its new segment still stands on
    // the tail's cell, so that cell is body, not a cell the tail leaves.
    const std::vector<Cell> hook5coiled = {{50, 50}, {51, 50}, {51, 51}, {50, 51}, {50, 51}};

    // The field runs from 1 to 99 on both axes, so wrapping goes from 99 to 1 and back without
    // using 0. Being a wall hacker or invincible opens the walls, but neither protects against the
    // body.
    const std::vector<StepCase> cases = {
        straight("straight right", {50, 50}, 1, 1, false, 0, 1, {51, 50}, 1),
        straight("diagonal down-right", {50, 50}, 2, 2, false, 0, 1, {51, 51}, 2),
        straight("turn down", {50, 50}, 1, 3, false, 0, 1, {50, 51}, 3),
        straight("reversal ignored", {50, 50}, 1, 5, false, 0, 1, {51, 50}, 1),
        straight("diagonal reversal ignored", {50, 50}, 2, 6, false, 0, 1, {51, 51}, 2),
        {"coiled, no direction yet", coiled, {50, 50}, 0, 0, false, 0, {}, 1, {50, 50}, 0},
        {"coiled takes any first direction", coiled, {50, 50}, 0, 4, false, 0, {}, 1, {49, 51}, 4},
        straight("right wall kills", {99, 50}, 1, 1, false, 0, -1, {99, 50}, 1),
        straight("bottom wall kills", {50, 99}, 3, 3, false, 0, -1, {50, 99}, 3),
        straight("corner kills diagonal", {99, 99}, 2, 2, false, 0, -1, {99, 99}, 2),
        straight("wall hacker wraps right", {99, 50}, 1, 1, true, 0, 1, {1, 50}, 1),
        straight("invincible wraps right", {99, 50}, 1, 1, false, EFFECT_INVINCIBLE, 1, {1, 50}, 1),
        straight("wraps left", {1, 50}, 5, 5, true, 0, 1, {99, 50}, 5),
        straight("wraps down", {50, 99}, 3, 3, true, 0, 1, {50, 1}, 3),
        straight("wraps up", {50, 1}, 7, 7, true, 0, 1, {50, 99}, 7),
        straight("corner wraps both axes", {99, 99}, 2, 2, true, 0, 1, {1, 1}, 2),
        straight("top-left corner wraps", {1, 1}, 6, 6, true, 0, 1, {99, 99}, 6),
        straight("diagonal through the top wall", {50, 1}, 8, 8, true, 0, 1, {51, 99}, 8),
        straight("wrap onto its body kills", {99, 50}, 1, 1, true, 0, -1, {1, 50}, 1, {{{1, 50}, CELL_SNAKE}}),
        straight("invincible wrap onto its body kills", {99, 50}, 1, 1, false, EFFECT_INVINCIBLE, -1, {1, 50}, 1,
                 {{{1, 50}, CELL_SNAKE}}),
        straight("body ahead kills", {50, 50}, 1, 1, false, 0, -1, {51, 50}, 1, {{{51, 50}, CELL_SNAKE}}),
        {"into the cell the tail leaves", hook4, {49, 51}, 5, 3, false, 0, {}, 1, {50, 51}, 3},
        {"into its own body", hook5, {48, 51}, 5, 3, false, 0, {}, -1, {50, 51}, 3},
        {"into the tail's cell while a grown segment is still coiled there", hook5coiled, {50, 51}, 5, 3, false, 0,
         {}, -1, {50, 51}, 3},
        {"invincibility does not shield its body", hook5, {48, 51}, 5, 3, false, EFFECT_INVINCIBLE, {}, -1,
         {50, 51}, 3},
    };

    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        resetBoard();
        layOut(c.body, c.trail);
        snake.direction = c.direction;
        snake.nextDirection = c.nextDirection;
        snake.isWallHacker = c.wallHacker;
        // The duration is still 0 from init, which means no time limit, so the effect cannot run
        // out during the step.
        snake.effect = c.effect;
        // Set after layOut, on top of its marks. A cell marked CELL_SNAKE kills although no
        // segment of this body stands there, which shows that the step judges by the board.
        for (const auto& [cell, code] : c.marks) {
            board[cell.x][cell.y] = code;
        }

        EXPECT_EQ(snake.step(), c.result);
        EXPECT_EQ(snake.head->x, c.head.x);
        EXPECT_EQ(snake.head->y, c.head.y);
        EXPECT_EQ(snake.direction, c.directionAfter);
        // The wish stays as it was set even when step refuses it as a reversal.
        EXPECT_EQ(snake.nextDirection, c.nextDirection);
        EXPECT_EQ(snake.length, static_cast<int>(c.body.size()));
        EXPECT_EQ(snake.effect, c.result == -1 ? EFFECT_DEAD : c.effect);
        EXPECT_EQ(board[c.head.x][c.head.y], CELL_SNAKE);
        // The check is left out where the trail ended on the head's cell, as with the hook of
        // four, whose head enters the cell (50, 51) that its last segment leaves.
        if (c.result != -1 && (snake.trail->x != c.head.x || snake.trail->y != c.head.y)) {
            // The cell the tail left is free, unless a segment still stands
            // coiled on it: then no food may be placed there.
            const Node* last = snake.trail->prev;
            // When the coiled snake takes its first step to (49, 51), the other segments stay on
            // (50, 50) together with the trail, so that cell must remain marked.
            const bool coiled = last->x == snake.trail->x && last->y == snake.trail->y;
            EXPECT_EQ(board[snake.trail->x][snake.trail->y], coiled ? CELL_SNAKE : CELL_EMPTY);
        }
    }
}

TEST_F(SnakeTest, WrappingOntoItsBodyKillsButTheLeavingTailCellIsFree) {
    // A body that has already wrapped once: from the tail up column 1,
    // through the left wall onto column 99 and one cell up. Turning right
    // takes the head through the right wall back onto column 1.
    struct Case {
        std::string name;
        std::vector<Cell> body;  // head first
        Cell trail;
        int result;
    };
    // The head goes from (99, 49) to (1, 49). With five segments that cell holds the fourth, which
    // is not the last, and the snake dies; with four it holds the last, which moves away in the
    // same step.
    const std::vector<Case> cases = {
        {"onto a middle segment", {{99, 49}, {99, 50}, {1, 50}, {1, 49}, {1, 48}}, {1, 47}, -1},
        {"onto the cell the tail leaves", {{99, 49}, {99, 50}, {1, 50}, {1, 49}}, {1, 48}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearRect(0, 0, 600, 600);
        resetBoard();
        layOut(c.body, c.trail);
        // layOut marks only the board, so the body is painted here to give the step something to
        // erase.
        for (const Cell& cell : c.body) {
            fillCell(cell.x, cell.y, COLOR_WHITE);
        }
        snake.isWallHacker = true;
        snake.direction = 7;
        snake.nextDirection = 1;
        EXPECT_EQ(snake.step(), c.result);
        EXPECT_EQ(snake.head->x, 1);
        EXPECT_EQ(snake.head->y, 49);
        // Either way the cell stays the snake's, on the board and on screen.
        EXPECT_EQ(board[1][49], CELL_SNAKE);
        // A dead snake is repainted grey and a living head is white, so the check is only for not
        // black. Black would mean that the tail was erased after the head was painted.
        EXPECT_NE(cellColour(1, 49), COLOR_BLACK);
    }
}

TEST_F(SnakeTest, WrappingOntoAFoodEatsIt) {
    layOut(lineBehind({99, 50}, 1, 3), trailBehind({99, 50}, 1, 3));
    // Written after layOut, which leaves this cell alone. When food is eaten, step returns the
    // code of the food instead of 1.
    board[1][50] = CELL_NORMAL_FOOD;
    fillCell(1, 50, COLOR_WHITE);
    snake.isWallHacker = true;
    snake.direction = snake.nextDirection = 1;
    EXPECT_EQ(snake.step(), static_cast<int>(CELL_NORMAL_FOOD));
    EXPECT_EQ(snake.score, 10);
    // The three segments from before and the two from the food's count.
    EXPECT_EQ(snake.length, 5);
    EXPECT_EQ(snake.head->x, 1);
    EXPECT_EQ(board[1][50], CELL_SNAKE);
}

TEST_F(SnakeTest, StraightAndDiagonalWaits) {
    struct Case {
        int direction;
        int delay;
        int elapsed;
        int result;
    };
    // A straight step waits for the delay itself, a diagonal one for about 1.414 times as long,
    // cut to whole milliseconds: 20 becomes 28 and 1000 becomes 1414. Direction 0 waits as long as
    // a diagonal.
    const Case cases[] = {
        {1, 20, 19, 0}, {1, 20, 20, 1}, {3, 20, 20, 1},  {2, 20, 27, 0},     {2, 20, 28, 1},
        {8, 20, 28, 1}, {0, 20, 27, 0}, {0, 20, 28, 1},  {4, 1000, 1413, 0}, {4, 1000, 1414, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("direction " + std::to_string(c.direction) + ", " + std::to_string(c.elapsed) + " ms");
        resetBoard();
        layOut(std::vector<Cell>(3, Cell{50, 50}), {50, 50});
        snake.direction = c.direction;
        snake.nextDirection = c.direction;
        snake.delay = c.delay;
        // Replaces the overdue time set by layOut, so that the wait is measured from now.
        snake.lastStep = elapsedMs();
        headless::advance(c.elapsed);
        EXPECT_EQ(snake.step(), c.result);
        // Only a step that is taken moves lastStep to the present. A call that comes too early
        // leaves it alone, or frequent calls would put the step off again and again.
        EXPECT_EQ(snake.lastStep, c.result == 1 ? elapsedMs() : elapsedMs() - c.elapsed);
    }
}

TEST_F(SnakeTest, EffectExpiresOnEveryCallEvenWithoutAStep) {
    struct Case {
        int duration;
        int elapsed;
        int effectAfter;
    };
    // The effect ends as soon as the elapsed time reaches the duration: it lasts at 99 of 100 ms
    // and is gone at 100. A duration of 0 has no end.
    const Case cases[] = {{100, 99, EFFECT_SLOW}, {100, 100, EFFECT_NONE}, {0, 5000, EFFECT_SLOW}};
    for (const Case& c : cases) {
        SCOPED_TRACE("duration " + std::to_string(c.duration) + ", after " + std::to_string(c.elapsed));
        resetBoard();
        layOut(lineBehind({50, 50}, 1, 3), trailBehind({50, 50}, 1, 3));
        snake.direction = snake.nextDirection = 1;
        // Much longer than any wait in the table, so no step falls due and expiry is seen by
        // itself.
        snake.delay = 100000;
        snake.lastStep = elapsedMs();
        snake.effect = EFFECT_SLOW;
        snake.effectDuration = c.duration;
        snake.effectStart = elapsedMs();
        headless::advance(c.elapsed);
        EXPECT_EQ(snake.step(), 0);
        EXPECT_EQ(snake.effect, c.effectAfter);
        EXPECT_EQ(snake.effectDuration, c.effectAfter == EFFECT_NONE ? 0 : c.duration);
    }
}

// The process clock runs for weeks: across 2^31 ms (where a 32-bit count
// turns negative) and 2^32 ms (where it wraps), steps still come at their
// delay and effects still run out.
TEST_F(SnakeTest, StepsAndEffectsKeepTimeAfterWeeksOfRunning) {
    // The boundaries must be in rising order, since the clock only moves forward and a negative
    // distance would become huge in the unsigned cast below.
    for (const std::int64_t boundary : {std::int64_t{1} << 31, std::int64_t{1} << 32}) {
        SCOPED_TRACE("across " + std::to_string(boundary) + " ms");
        // Stops 50 ms before the boundary, wherever the clock stands, so it is crossed between the
        // second step at 40 ms and the third at 60 ms.
        headless::advance(static_cast<std::uint64_t>(boundary - 50 - elapsedMs()));
        resetBoard();
        layOut(lineBehind({10, 50}, 1, 3), trailBehind({10, 50}, 1, 3));
        snake.direction = snake.nextDirection = 1;
        snake.lastStep = elapsedMs();
        // 90 ms lies between the fourth step at 80 ms and the fifth at 100 ms, so the effect is
        // expected after steps 1 to 4 and gone after 5 and 6.
        snake.setOrExtendEffect(EFFECT_SLOW, 90, EFFECT_NONE);
        for (int i = 1; i <= 6; ++i) {  // 120 ms: across the boundary at 50
            headless::advance(19);
            EXPECT_EQ(snake.step(), 0) << "step " << i << " came early";
            headless::advance(1);
            EXPECT_EQ(snake.step(), 1) << "step " << i << " is due";
            EXPECT_EQ(snake.effect, i * 20 < 90 ? EFFECT_SLOW : EFFECT_NONE) << "after " << i * 20 << " ms";
        }
        // Six steps of one column each from column 10.
        EXPECT_EQ(snake.head->x, 16);
        EXPECT_GT(elapsedMs(), boundary);
    }
}

TEST_F(SnakeTest, DeadSnakeNeverMovesAgain) {
    layOut(lineBehind({50, 50}, 1, 3), trailBehind({50, 50}, 1, 3));
    snake.direction = snake.nextDirection = 1;
    snake.die();
    EXPECT_EQ(snake.effectDuration, DEAD_DURATION);
    // layOut has made a step overdue, so it is death and not the delay that keeps the head on
    // column 50.
    EXPECT_EQ(snake.step(), -1);
    EXPECT_EQ(snake.head->x, 50);
    snake.die();
    // Dying again adds a second DEAD_DURATION to the first instead of starting over.
    EXPECT_EQ(snake.effectDuration, 2 * DEAD_DURATION);
    headless::advance(10 * 60 * 1000 - 2000);
    EXPECT_EQ(snake.step(), -1);
}

TEST_F(SnakeTest, StepPaintsTheTailBlackThenTheHeadInTheEffectColour) {
    struct Case {
        std::string name;
        std::vector<Cell> body;
        Cell trail;
        int direction, next, effect;
        Cell head;
        Color headColour;
    };
    // The last case proves the order of painting: tail and head share the cell (50, 51), and
    // erasing the tail second would leave it black. An invisible head is black like the background
    // but still marked on the board.
    const std::vector<Case> cases = {
        {"plain", lineBehind({50, 50}, 1, 3), trailBehind({50, 50}, 1, 3), 1, 1, 0, {51, 50}, COLOR_WHITE},
        {"speeding", lineBehind({50, 50}, 1, 3), trailBehind({50, 50}, 1, 3), 1, 1, EFFECT_SPEEDING, {51, 50},
         COLOR_LIGHT_GREEN},
        {"invisible", lineBehind({50, 50}, 1, 3), trailBehind({50, 50}, 1, 3), 1, 1, EFFECT_INVISIBLE, {51, 50},
         COLOR_BLACK},
        {"head enters the leaving tail cell", {{50, 50}, {51, 50}, {51, 51}, {50, 51}}, {49, 51}, 5, 3, 0, {50, 51},
         COLOR_WHITE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearRect(0, 0, 600, 600);
        resetBoard();
        layOut(c.body, c.trail);
        for (const Cell& cell : c.body) {
            fillCell(cell.x, cell.y, COLOR_WHITE);
        }
        snake.direction = c.direction;
        snake.nextDirection = c.next;
        snake.effect = c.effect;
        // A long duration keeps the effect alive through the step; without an effect it stays 0.
        snake.effectDuration = c.effect != 0 ? 100000 : 0;
        snake.effectStart = elapsedMs();

        ASSERT_EQ(snake.step(), 1);
        EXPECT_EQ(cellColour(c.head.x, c.head.y), c.headColour);
        EXPECT_EQ(board[c.head.x][c.head.y], CELL_SNAKE);
        // The cell the last segment has just left is blank again.
        const Cell left{snake.trail->x, snake.trail->y};
        if (left.x != c.head.x || left.y != c.head.y) {
            EXPECT_EQ(cellColour(left.x, left.y), COLOR_BLACK);
            EXPECT_EQ(board[left.x][left.y], CELL_EMPTY);
        }
        // The segment behind the head keeps the colour it was painted with.
        EXPECT_EQ(cellColour(c.body[0].x, c.body[0].y), COLOR_WHITE);
    }
}

TEST_F(SnakeTest, DeathAtTheWallRepaintsTheWholeSnakeLightGrey) {
    const auto body = lineBehind({99, 20}, 1, 4);
    // Nothing is painted here, so any grey found below comes from the repainting at death.
    layOut(body, trailBehind({99, 20}, 1, 4));
    snake.direction = snake.nextDirection = 1;
    ASSERT_EQ(snake.step(), -1);
    // The head stays on column 99; the trail node has followed to 96.
    for (int x = 96; x <= 99; ++x) {
        EXPECT_EQ(cellColour(x, 20), COLOR_LIGHT_GREY) << "column " << x;
    }
    // The trail node stood on 95 before the step, and that cell must not be painted as part of the
    // snake.
    EXPECT_EQ(cellColour(95, 20), COLOR_BLACK);
}

TEST_F(SnakeTest, PoisonCostsASegmentAndAPointPerStepAndKillsAtTwo) {
    layOut(lineBehind({50, 50}, 1, 4), trailBehind({50, 50}, 1, 4));
    snake.direction = snake.nextDirection = 1;
    snake.effect = EFFECT_POISONED;
    snake.effectDuration = 100000;
    snake.effectStart = elapsedMs();
    // One point for two steps that each cost one: the second must leave the score at 0, not below
    // it.
    snake.score = 1;

    EXPECT_EQ(snake.step(), 1);
    EXPECT_EQ(snake.length, 3);
    EXPECT_EQ(snake.score, 0);
    headless::advance(20);
    EXPECT_EQ(snake.step(), 1);
    EXPECT_EQ(snake.length, 2);
    EXPECT_EQ(snake.score, 0);
    headless::advance(20);
    // At two segments there is nothing left to give up. The head has already moved to (53, 50)
    // when the poison kills, and the length stays at 2.
    EXPECT_EQ(snake.step(), -1);
    EXPECT_EQ(snake.length, 2);
    EXPECT_EQ(snake.effect, EFFECT_DEAD);
    EXPECT_EQ(snake.score, 0);
    // The snake died on (53, 50) and (52, 50); the cells the shrinking
    // left behind are empty.
    for (int x = 47; x <= 50; ++x) {
        EXPECT_EQ(board[x][50], CELL_EMPTY) << "column " << x;
    }
}

TEST_F(SnakeTest, ShrinkAtLengthsTwoAndThree) {
    struct Case {
        int length, score;
        int result, lengthAfter, scoreAfter, effectAfter;
    };
    // At length 2 shrinking kills and leaves length and score alone. At length 3 it takes a
    // segment and a point, but the score does not fall below 0.
    const Case cases[] = {
        {2, 5, -1, 2, 5, EFFECT_DEAD},
        {3, 5, 0, 2, 4, EFFECT_NONE},
        {3, 0, 0, 2, 0, EFFECT_NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("length " + std::to_string(c.length) + ", score " + std::to_string(c.score));
        resetBoard();
        const Cell oldTrail = trailBehind({50, 50}, 1, c.length);
        layOut(lineBehind({50, 50}, 1, c.length), oldTrail);
        // layOut leaves the trail cell unmarked. It is marked here because the later check for
        // CELL_EMPTY would otherwise pass even if shrink freed nothing.
        board[oldTrail.x][oldTrail.y] = CELL_SNAKE;
        const Node* last = snake.trail->prev;
        // The position is copied before the call, because shrink takes a node out of the list.
        // With length 3 this is (48, 50), where the trail must stand afterwards, while (47, 50)
        // becomes free.
        const Cell lastCell{last->x, last->y};
        snake.score = c.score;

        EXPECT_EQ(snake.shrink(), c.result);
        EXPECT_EQ(snake.length, c.lengthAfter);
        EXPECT_EQ(snake.score, c.scoreAfter);
        EXPECT_EQ(snake.effect, c.effectAfter);
        if (c.result == 0) {
            EXPECT_EQ(board[oldTrail.x][oldTrail.y], CELL_EMPTY);
            EXPECT_EQ(snake.trail->x, lastCell.x);
            EXPECT_EQ(snake.trail->y, lastCell.y);
            // Checks that the list is joined again in both directions at the place where the node
            // was removed.
            EXPECT_EQ(snake.trail->prev->next, snake.trail);
        }
    }
}

TEST_F(SnakeTest, GrowByCount) {
    struct Case {
        int length, count;
        int result, lengthAfter;
    };
    // A negative count shrinks one segment at a time: from 3, a count of -1 leaves 2, and -2
    // reaches 2 and then dies there. INT_MAX must stop at the bound, as adding it to 4 would
    // overflow an int.
    const Case cases[] = {
        {4, 3, 0, 7}, {2, 0, 0, 2}, {3, -1, 0, 2}, {3, -2, -1, 2}, {2, -1, -1, 2},
        {4, INT_MAX, 0, MAX_SNAKE_LENGTH},  // no more than the field could ever hold
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("length " + std::to_string(c.length) + ", grow " + std::to_string(c.count));
        resetBoard();
        layOut(lineBehind({50, 50}, 1, c.length), trailBehind({50, 50}, 1, c.length));
        EXPECT_EQ(snake.grow(c.count), c.result);
        EXPECT_EQ(snake.length, c.lengthAfter);
        EXPECT_EQ(snake.effect, c.result == -1 ? EFFECT_DEAD : EFFECT_NONE);
        int nodes = 0;
        for (const Node* n = snake.head; n != nullptr; n = n->next) {
            ++nodes;
        }
        // One node more than the length, for the trail; this holds after growing, shrinking and
        // dying alike.
        EXPECT_EQ(nodes, c.lengthAfter + 1);
    }
}

TEST_F(SnakeTest, GrownSegmentsUnrollWhileTheTailWaits) {
    layOut(lineBehind({50, 50}, 1, 4), trailBehind({50, 50}, 1, 4));  // trail on (46, 50)
    snake.direction = snake.nextDirection = 1;
    ASSERT_EQ(snake.step(), 1);  // trail now on (47, 50)
    // The new segments start coiled at the tail's end, and one of them unrolls with each step. The
    // trail therefore stays on column 47 for three steps and moves to 48 on the fourth.
    ASSERT_EQ(snake.grow(3), 0);
    EXPECT_EQ(snake.length, 7);
    for (int i = 0; i < 3; ++i) {
        headless::advance(20);
        ASSERT_EQ(snake.step(), 1);
        EXPECT_EQ(snake.trail->x, 47) << "step " << i;
    }
    headless::advance(20);
    ASSERT_EQ(snake.step(), 1);
    EXPECT_EQ(snake.trail->x, 48);
    // One step before growing and four after it take the head from 50 to 55. Seven segments then
    // cover columns 49 to 55, with the trail on 48.
    EXPECT_EQ(snake.head->x, 55);
}

TEST_F(SnakeTest, InitBuildsAFreshLinkedBody) {
    struct Case {
        int startLength, length;
    };
    // A starting length of 0 is raised to 2, the shortest body a living snake can have.
    const Case cases[] = {{0, 2}, {2, 2}, {3, 3}, {7, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE("starting length " + std::to_string(c.startLength));
        // Leftovers of a previous game.
        snake.score = 9;
        snake.effect = EFFECT_SLOW;
        snake.effectDuration = 100;
        snake.direction = snake.nextDirection = 5;
        snake.delay = 3;
        // The settings are changed before init, which copies the delay and both switches into the
        // snake.
        settings.snakeLength = c.startLength;
        settings.snakeDelay = 35;
        settings.isMaster = 1;
        settings.isWallHacker = 1;
        snake.init();

        EXPECT_EQ(snake.length, c.length);
        EXPECT_EQ(snake.cellCode, 2);
        EXPECT_EQ(snake.score, 0);
        EXPECT_EQ(snake.effect, EFFECT_NONE);
        EXPECT_EQ(snake.effectDuration, 0);
        EXPECT_EQ(snake.direction, 0);
        EXPECT_EQ(snake.nextDirection, 0);
        EXPECT_EQ(snake.delay, 35);
        EXPECT_TRUE(snake.isMaster);
        EXPECT_TRUE(snake.isWallHacker);
        int forward = 0;
        const Node* last = nullptr;
        // Walks forward and compares each prev link with the node just visited, so a break in
        // either direction shows. The head's prev must be null, and the walk must end on the
        // trail.
        for (const Node* n = snake.head; n != nullptr; n = n->next) {
            EXPECT_EQ(n->prev, last);
            last = n;
            ++forward;
        }
        EXPECT_EQ(last, snake.trail);
        EXPECT_EQ(forward, c.length + 1);
    }
}

TEST_F(SnakeTest, PlaceCoilsTheSnakeOnOneEmptyCell) {
    settings.snakeLength = 5;
    snake.init();
    ASSERT_TRUE(snake.place());
    const Cell start{snake.head->x, snake.head->y};
    EXPECT_GE(start.x, 1);
    EXPECT_LE(start.x, 99);
    EXPECT_GE(start.y, 1);
    EXPECT_LE(start.y, 99);
    EXPECT_EQ(board[start.x][start.y], CELL_SNAKE);
    // The walk includes the trail node, which has to lie on the same cell as the segments.
    for (const Node* n = snake.head; n != nullptr; n = n->next) {
        EXPECT_EQ(n->x, start.x);
        EXPECT_EQ(n->y, start.y);
    }
    snake.draw();
    EXPECT_EQ(cellColour(start.x, start.y), COLOR_WHITE);
}

TEST_F(SnakeTest, PlaceOnAFullFieldLeavesTheSnakeDead) {
    // Fills the whole range from 1 to 99 on both axes, so place finds no empty cell and has to
    // give up.
    for (int x = 1; x <= 99; ++x) {
        for (int y = 1; y <= 99; ++y) {
            board[x][y] = CELL_NORMAL_FOOD;
        }
    }
    snake.init();
    EXPECT_FALSE(snake.place());
    // After place has failed, step reports death instead of moving a snake that has no cell.
    EXPECT_EQ(snake.step(), -1);
}

}  // namespace
