// The board grid and the random empty-cell rule.
#include "board.h"

#include "random.h"

std::uint32_t board[BOARD_CELLS][BOARD_CELLS];

namespace {
// Draws of (x, y) before the free cells are counted instead. On a board
// with a few free cells left this keeps a placement short; on an ordinary
// board the first draws find a cell and the count never runs.
constexpr int RANDOM_ATTEMPTS = 1000;
}  // namespace

void resetBoard() {
    for (auto& column : board) {
        for (auto& cell : column) {
            cell = CELL_EMPTY;
        }
    }
    for (int i = WALL_LOW; i <= WALL_HIGH; ++i) {
        board[WALL_LOW][i] = CELL_WALL;
        board[WALL_HIGH][i] = CELL_WALL;
        board[i][WALL_LOW] = CELL_WALL;
        board[i][WALL_HIGH] = CELL_WALL;
    }
}

std::optional<Cell> randomEmptyCell(int n) {
    if (n < 1 || n > FIELD_LAST) {
        return std::nullopt;
    }
    for (int attempt = 0; attempt < RANDOM_ATTEMPTS; ++attempt) {
        const int x = gameRandom() % n + 1;
        const int y = gameRandom() % n + 1;
        if (board[x][y] == CELL_EMPTY) {
            return Cell{x, y};
        }
    }
    int freeCells = 0;
    for (int x = 1; x <= n; ++x) {
        for (int y = 1; y <= n; ++y) {
            if (board[x][y] == CELL_EMPTY) {
                ++freeCells;
            }
        }
    }
    if (freeCells == 0) {
        return std::nullopt;
    }
    int pick = gameRandom() % freeCells;
    for (int x = 1; x <= n; ++x) {
        for (int y = 1; y <= n; ++y) {
            if (board[x][y] == CELL_EMPTY && pick-- == 0) {
                return Cell{x, y};
            }
        }
    }
    return std::nullopt;  // not reached: pick < freeCells
}

void fillCell(int x, int y, Color colour) {
    setFillColor(colour);
    solidRect(6 * x - 2, 6 * y - 2, 6 * x + 2, 6 * y + 2);
}
