// The window scale that fits a display, the picture centred in a window or on a screen, and window pixels mapped back.
#include "scale.h"

#include <algorithm>
#include <cstdint>

#include "video.h"

namespace {
// Room left for the window's title bar and borders, which the window
// manager adds around the client area.
constexpr int FRAME_WIDTH = 20;
constexpr int FRAME_HEIGHT = 50;
// The smallest window a fractional scale opens: below this the text can no
// longer be read, and a larger window that does not fit serves better.
constexpr int MIN_FRACTION_PERCENT = 40;

bool fits(int width, int height, int usableWidth, int usableHeight) {
    return width + FRAME_WIDTH <= usableWidth && height + FRAME_HEIGHT <= usableHeight;
}
}  // namespace

int fittingScale(int usableWidth, int usableHeight) {
    int scale = MAX_WINDOW_SCALE;
    while (scale > MIN_WINDOW_SCALE &&
           !fits(WINDOW_WIDTH * scale, WINDOW_HEIGHT * scale, usableWidth, usableHeight)) {
        --scale;
    }
    return scale;
}

View windowView(int requestedScale, int usableWidth, int usableHeight, bool* tooLarge) {
    const bool known = usableWidth > 0 && usableHeight > 0;
    int scale = requestedScale;
    if (scale == FITTING_WINDOW_SCALE) {
        scale = known ? fittingScale(usableWidth, usableHeight) : MIN_WINDOW_SCALE;
    }
    View view{0, 0, WINDOW_WIDTH * scale, WINDOW_HEIGHT * scale};
    const bool fitting = !known || fits(view.width, view.height, usableWidth, usableHeight);
    *tooLarge = requestedScale != FITTING_WINDOW_SCALE && !fitting;
    if (requestedScale == FITTING_WINDOW_SCALE && !fitting) {
        // Not even scale 1 fits: the largest smaller picture that does.
        const int width = std::max(usableWidth - FRAME_WIDTH, 0);
        const int height = std::max(usableHeight - FRAME_HEIGHT, 0);
        const View smaller = centredView(width, height, false);
        if (smaller.width * 100 >= WINDOW_WIDTH * MIN_FRACTION_PERCENT) {
            view = View{0, 0, smaller.width, smaller.height};
        } else {
            view = View{0, 0, WINDOW_WIDTH * MIN_FRACTION_PERCENT / 100, WINDOW_HEIGHT * MIN_FRACTION_PERCENT / 100};
        }
    }
    return view;
}

View centredView(int width, int height, bool wholeFactorsOnly) {
    int w = 0;
    int h = 0;
    if (wholeFactorsOnly) {
        const int factor = std::max(1, std::min(width / WINDOW_WIDTH, height / WINDOW_HEIGHT));
        w = WINDOW_WIDTH * factor;
        h = WINDOW_HEIGHT * factor;
    } else if (static_cast<std::int64_t>(width) * WINDOW_HEIGHT <= static_cast<std::int64_t>(height) * WINDOW_WIDTH) {
        // The width comes first.
        w = width;
        h = static_cast<int>(static_cast<std::int64_t>(width) * WINDOW_HEIGHT / WINDOW_WIDTH);
    } else {
        h = height;
        w = static_cast<int>(static_cast<std::int64_t>(height) * WINDOW_WIDTH / WINDOW_HEIGHT);
    }
    w = std::max(w, 1);
    h = std::max(h, 1);
    return View{(width - w) / 2, (height - h) / 2, w, h};
}

int windowToCanvas(int p, int offset, int shown, int size) {
    if (shown <= 0) {
        return p - offset;
    }
    const std::int64_t scaled = static_cast<std::int64_t>(p - offset) * size;
    // Round towards minus infinity, so that the pixel just before the
    // picture is -1 and not 0.
    const std::int64_t q = scaled >= 0 ? scaled / shown : -((-scaled + shown - 1) / shown);
    return static_cast<int>(q);
}

int sharpFactor(int shown, int canvasSize) {
    if (canvasSize <= 0) {
        return 1;
    }
    return std::max(1, (shown + canvasSize - 1) / canvasSize);
}
