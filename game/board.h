// The board grid: walls, snake and food cells, random empty cells, cell painting.
#pragma once

#include <cstdint>
#include <optional>

#include "../platform/video.h"

// The grid is indexed board[x][y]; coordinates 0 ... 100 are used, the
// cells with 0 or 100 in either coordinate are walls, 1 ... 99 is the field.
constexpr int BOARD_CELLS = 105;
constexpr int WALL_LOW = 0;
constexpr int WALL_HIGH = 100;
constexpr int FIELD_LAST = 99;

// Cell codes.
constexpr std::uint32_t CELL_EMPTY = 0;
constexpr std::uint32_t CELL_WALL = 1;
constexpr std::uint32_t CELL_SNAKE = 2;
constexpr std::uint32_t CELL_NORMAL_FOOD = 10;
constexpr std::uint32_t CELL_INVINCIBLE_FOOD = 11;
constexpr std::uint32_t CELL_POISONED_FOOD = 12;
constexpr std::uint32_t CELL_SPEEDING_FOOD = 13;
constexpr std::uint32_t CELL_SLOW_FOOD = 14;
constexpr std::uint32_t CELL_INVISIBLE_FOOD = 15;

inline bool isFoodCode(std::uint32_t code) {
    return code >= CELL_NORMAL_FOOD && code <= CELL_INVISIBLE_FOOD;
}

extern std::uint32_t board[BOARD_CELLS][BOARD_CELLS];

// Empties the grid, then walls in rows and columns 0 and 100.
void resetBoard();

struct Cell {
    int x;
    int y;
};

// A random empty cell with both coordinates in 1 ... n: x = gameRandom() % n + 1,
// then y = gameRandom() % n + 1, again while the cell is taken. After many taken
// draws the free cells of the range are counted and one is picked with one
// more gameRandom() call, so the choice stays uniform and always ends; nothing
// when the range has no free cell. The snake uses n = 99, foods n = 98.
std::optional<Cell> randomEmptyCell(int n);

// Paints cell (x, y): the square (6x - 2, 6y - 2)-(6x + 2, 6y + 2).
void fillCell(int x, int y, Color colour);
