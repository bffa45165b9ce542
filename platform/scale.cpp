// The window scale that fits a display, and mapping window pixels back to canvas pixels.
#include "scale.h"

#include "video.h"

namespace {
// Room left for the window's title bar and borders, which the window
// manager adds around the client area.
constexpr int FRAME_WIDTH = 20;
constexpr int FRAME_HEIGHT = 50;
}  // namespace

int fittingScale(int usableWidth, int usableHeight) {
    int scale = MAX_WINDOW_SCALE;
    while (scale > MIN_WINDOW_SCALE &&
           (WINDOW_WIDTH * scale + FRAME_WIDTH > usableWidth || WINDOW_HEIGHT * scale + FRAME_HEIGHT > usableHeight)) {
        --scale;
    }
    return scale;
}

int windowToCanvas(int p, int scale) {
    if (scale <= 1) {
        return p;
    }
    // Round towards minus infinity, so that the pixel just left of the
    // window is -1 and not 0.
    return p >= 0 ? p / scale : -((-p + scale - 1) / scale);
}
