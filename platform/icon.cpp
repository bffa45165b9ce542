// Draws the game's icon at any size, each pixel as grey as the share of it the white rectangles cover.
#include "icon.h"

#include <algorithm>

const std::vector<IconRect>& iconRects() {
    static const std::vector<IconRect> rects = [] {
        std::vector<IconRect> r = {
            {16, 16, 224, 16}, {16, 224, 224, 16}, {16, 32, 16, 192}, {224, 32, 16, 192},
        };
        // Cells of 28 on a grid of 32, in the board's columns and rows.
        constexpr int CELLS[][2] = {{4, 0}, {3, 0}, {2, 0}, {1, 0}, {0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2},
                                    {3, 2}, {4, 2}, {4, 3}, {4, 4}, {3, 4}, {2, 4}, {0, 4}};
        for (const auto& cell : CELLS) r.push_back({48 + 32 * cell[0], 48 + 32 * cell[1], 28, 28});
        return r;
    }();
    return rects;
}

std::vector<std::uint8_t> iconPixels(int size) {
    std::vector<std::uint8_t> pixels;
    if (size <= 0) return pixels;
    // Cover in units of 1 / (ICON_DESIGN_SIZE * size) of a pixel's side, so
    // that every edge falls on a whole unit.
    const long side = ICON_DESIGN_SIZE;
    std::vector<long> cover(static_cast<std::size_t>(size) * size, 0);
    for (const IconRect& r : iconRects()) {
        const long x0 = r.x * static_cast<long>(size), x1 = (r.x + r.width) * static_cast<long>(size);
        const long y0 = r.y * static_cast<long>(size), y1 = (r.y + r.height) * static_cast<long>(size);
        for (int py = static_cast<int>(y0 / side); py < size && py * side < y1; ++py) {
            const long h = std::min(y1, (py + 1) * side) - std::max(y0, py * side);
            for (int px = static_cast<int>(x0 / side); px < size && px * side < x1; ++px) {
                const long w = std::min(x1, (px + 1) * side) - std::max(x0, px * side);
                cover[static_cast<std::size_t>(py) * size + px] += w * h;
            }
        }
    }
    pixels.reserve(cover.size());
    for (long c : cover) {
        pixels.push_back(static_cast<std::uint8_t>(std::min(c, side * side) * 255 / (side * side)));
    }
    return pixels;
}
