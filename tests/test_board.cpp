// Tests of the board grid: reset, cell painting and the random empty-cell rule.
#include <cstdlib>
#include <set>
#include <utility>

#include "fixture.h"
#include "game/board.h"
#include "game/random.h"

namespace {

// Checks the grid that the game's rules rest on: what a reset leaves in it, where a cell lands on
// the canvas, and how a random free cell is picked. The tests share the global board, so those
// that look at its cells or pick from it start with resetBoard. The random ones also seed the
// generator, which makes their picks repeatable.
class BoardTest : public fixture::GameTest {
protected:
    BoardTest() { loadData_ = false; }
};

// Every cell of the field range 1 ... n taken.
void fillRange(int n) {
    for (int x = 1; x <= n; ++x) {
        for (int y = 1; y <= n; ++y) {
            board[x][y] = CELL_SNAKE;
        }
    }
}

TEST_F(BoardTest, ResetEmptiesTheGridAndWallsItsEdges) {
    for (auto& column : board) {
        for (auto& cell : column) {
            // A value a reset must overwrite, so a cell that it skips shows up, even in the margin
            // past the wall.
            cell = 7;
        }
    }
    resetBoard();
    struct Case {
        int x, y;
        std::uint32_t code;
    };
    // The walls are at index 0 and 100, up to the corner (100, 100). The indices 101 to 104 exist
    // in the array but lie outside the wall and are expected empty.
    const Case cases[] = {
        {0, 0, CELL_WALL},   {0, 57, CELL_WALL},  {100, 100, CELL_WALL}, {57, 100, CELL_WALL},
        {100, 3, CELL_WALL}, {3, 0, CELL_WALL},   {1, 1, CELL_EMPTY},    {99, 99, CELL_EMPTY},
        {50, 50, CELL_EMPTY}, {101, 5, CELL_EMPTY}, {5, 104, CELL_EMPTY}, {104, 104, CELL_EMPTY},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(board[c.x][c.y], c.code) << "cell (" << c.x << ", " << c.y << ")";
    }
}

TEST_F(BoardTest, FillCellPaintsAFivePixelSquareWithABlackGap) {
    struct Case {
        int x, y;
        int left, top;  // drawing coordinates of the square's corner
    };
    // Cells are 6 pixels apart, five painted and one gap, so a corner is at 6 * n - 2: cell 1 at
    // 4, cell 2 at 10, cell 99 at 592.
    const Case cases[] = {{1, 1, 4, 4}, {99, 99, 592, 592}, {2, 1, 10, 4}};
    for (const Case& c : cases) {
        fillCell(c.x, c.y, COLOR_LIGHT_GREEN);
        for (int d = 0; d <= 4; ++d) {
            EXPECT_EQ(headless::canvasPixel(fixture::win(c.left + d), fixture::win(c.top + d)), COLOR_LIGHT_GREEN);
        }
        EXPECT_EQ(headless::canvasPixel(fixture::win(c.left - 1), fixture::win(c.top)), COLOR_BLACK)
            << "cell (" << c.x << ", " << c.y << ")";
        EXPECT_EQ(headless::canvasPixel(fixture::win(c.left + 4), fixture::win(c.top + 5)), COLOR_BLACK);
        fillCell(c.x, c.y, COLOR_BLACK);
        EXPECT_EQ(headless::canvasPixel(fixture::win(c.left + 2), fixture::win(c.top + 2)), COLOR_BLACK);
    }
}

TEST_F(BoardTest, RandomCellDrawsXThenYAndRetriesOnATakenCell) {
    resetBoard();
    seedGameRandom(4242);
    // Works out the coming picks by hand: % 98 + 1 gives 1 to 98, and separate statements fix the
    // order of the draws.
    const int x1 = gameRandom() % 98 + 1;
    const int y1 = gameRandom() % 98 + 1;
    const int x2 = gameRandom() % 98 + 1;
    const int y2 = gameRandom() % 98 + 1;
    // If both pairs were the same cell, the retry below would need a third pair.
    ASSERT_FALSE(x1 == x2 && y1 == y2);

    seedGameRandom(4242);
    auto cell = randomEmptyCell(98);
    ASSERT_TRUE(cell.has_value());
    EXPECT_EQ(std::make_pair(cell->x, cell->y), std::make_pair(x1, y1));

    board[x1][y1] = CELL_NORMAL_FOOD;
    seedGameRandom(4242);
    cell = randomEmptyCell(98);
    ASSERT_TRUE(cell.has_value());
    EXPECT_EQ(std::make_pair(cell->x, cell->y), std::make_pair(x2, y2));
}

TEST_F(BoardTest, FoodRangeNeverReachesRowOrColumn99) {
    resetBoard();
    seedGameRandom(7);
    for (int i = 0; i < 5000; ++i) {
        const auto cell = randomEmptyCell(98);
        ASSERT_TRUE(cell.has_value());
        ASSERT_GE(cell->x, 1);
        ASSERT_GE(cell->y, 1);
        ASSERT_LE(cell->x, 98);
        ASSERT_LE(cell->y, 98);
    }
}

TEST_F(BoardTest, NearlyFullRangeYieldsExactlyItsFreeCells) {
    // Only row and column 99 and three cells of the food range are free:
    // every pick is one of the three, and each of them comes up.
    resetBoard();
    fillRange(98);
    // The free cells include both ends of the range, so a pick that missed 1 or 98 would leave the
    // set incomplete.
    const std::set<std::pair<int, int>> freeCells = {{37, 61}, {1, 98}, {98, 1}};
    for (const auto& [x, y] : freeCells) {
        board[x][y] = CELL_EMPTY;
    }
    seedGameRandom(99);
    std::set<std::pair<int, int>> seen;
    for (int i = 0; i < 60; ++i) {
        const auto cell = randomEmptyCell(98);
        ASSERT_TRUE(cell.has_value());
        seen.insert({cell->x, cell->y});
    }
    EXPECT_EQ(seen, freeCells);
}

TEST_F(BoardTest, FullRangeReportsNoCell) {
    resetBoard();
    fillRange(98);
    EXPECT_FALSE(randomEmptyCell(98).has_value()) << "row and column 99 are outside the food range";
    // The same board still has room here, because the range up to 99 takes in the free row and
    // column 99.
    EXPECT_TRUE(randomEmptyCell(99).has_value());
    fillRange(99);
    EXPECT_FALSE(randomEmptyCell(99).has_value());
}

}  // namespace
