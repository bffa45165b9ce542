// The game's icon as rectangles: a white snake and its food on black inside the white board frame.
#pragma once

#include <cstdint>
#include <vector>

// A white rectangle of the icon, in design units.
struct IconRect {
    int x;
    int y;
    int width;
    int height;
};

// The icon is a black square of this many design units; data/snake3.svg
// draws the same rectangles.
constexpr int ICON_DESIGN_SIZE = 256;

// The frame, then the snake from tail to head, then the food.
const std::vector<IconRect>& iconRects();

// Called by the window when it opens: the icon at size x size pixels, row by
// row, each pixel the share of it that is white (0 black ... 255 white).
std::vector<std::uint8_t> iconPixels(int size);
