// The contrast marks of the six foods, and their drawing in runs of lit pixels.
#include "food_look.h"

#include "board.h"

namespace {

// Indexed by kind - 10.
constexpr FoodMark CONTRAST_MARKS[6] = {
    {CONTRAST_WHITE, {0b11111, 0b11111, 0b11111, 0b11111, 0b11111}},
    {CONTRAST_AMBER, {0b00100, 0b00100, 0b11111, 0b00100, 0b00100}},
    {CONTRAST_VERMILION, {0b10001, 0b01010, 0b00100, 0b01010, 0b10001}},
    {CONTRAST_SKY_BLUE, {0b00000, 0b00100, 0b01110, 0b11111, 0b00000}},
    {CONTRAST_BLUE, {0b11111, 0b10001, 0b10001, 0b10001, 0b11111}},
    {CONTRAST_GREY, {0b10101, 0b00000, 0b10101, 0b00000, 0b10101}},
};

// Column 0 tests bit 4 and column 4 bit 0: row 0b01010 shifted right by 3 for column 1 ends in 1,
// so it is lit. The column must stay below MARK_SIZE, or the shift would be negative.
bool lit(std::uint8_t row, int column) { return (row >> (MARK_SIZE - 1 - column) & 1) != 0; }

}  // namespace

const FoodMark& contrastMark(int kind) {
    // Keeps the index within 0 ... 5; a negative kind becomes a huge unsigned code and falls back
    // too.
    if (!isFoodCode(static_cast<std::uint32_t>(kind))) kind = static_cast<int>(CELL_NORMAL_FOOD);
    return CONTRAST_MARKS[kind - static_cast<int>(CELL_NORMAL_FOOD)];
}

void drawContrastMark(int kind, int left, int top, int pixel) {
    const FoodMark& mark = contrastMark(kind);
    // Only lit runs are painted below, so the whole square is blanked first.
    clearRect(left, top, left + MARK_SIZE * pixel - 1, top + MARK_SIZE * pixel - 1);
    setFillColor(mark.colour);
    for (int row = 0; row < MARK_SIZE; ++row) {
        const int y = top + row * pixel;
        int column = 0;
        while (column < MARK_SIZE) {
            if (!lit(mark.rows[row], column)) {
                ++column;
                continue;
            }
            // Each run of lit pixels becomes one rectangle: row 0b01110 has first = 1 and ends at
            // column = 4, so with left = 10 and pixel = 2 it spans 12 ... 17, both ends included.
            const int first = column;
            while (column < MARK_SIZE && lit(mark.rows[row], column)) ++column;
            solidRect(left + first * pixel, y, left + column * pixel - 1, y + pixel - 1);
        }
    }
}
