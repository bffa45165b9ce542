// The window's scale: where the 814 x 630 picture lies in the window or on the screen, and window pixels mapped back.
#pragma once

constexpr int MIN_WINDOW_SCALE = 1;
constexpr int MAX_WINDOW_SCALE = 4;
// setWindowScale's value for "the largest scale whose window fits the display".
constexpr int FITTING_WINDOW_SCALE = 0;

// Called by the entry before openWindow: the scale the window opens at,
// MIN_WINDOW_SCALE ... MAX_WINDOW_SCALE, or FITTING_WINDOW_SCALE (the
// default). The canvas, the drawing and the mouse coordinates the game sees
// stay WINDOW_WIDTH x WINDOW_HEIGHT at every scale.
void setWindowScale(int scale);

// Called by the entry before openWindow: open in full screen (else in a
// window), and whether full screen keeps to whole factors.
void setFullscreen(bool fullscreen, bool wholeFactorsOnly);

// Called by a backend's openWindow with the display's usable area in
// pixels: the largest scale, at most MAX_WINDOW_SCALE and at least
// MIN_WINDOW_SCALE, whose window with its title bar and borders fits.
int fittingScale(int usableWidth, int usableHeight);

// Where the picture lies in the window, in window pixels.
struct View {
    int x;
    int y;
    int width;
    int height;
    bool operator==(const View& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
};

// Called by a backend's openWindow: the window's client area for a
// requested scale (or FITTING_WINDOW_SCALE) on a display with this usable
// area (0 x 0 when unknown). A requested scale is honoured even when it does
// not fit (*tooLarge then tells); the fitting scale is the largest whole one
// that fits, or, when not even scale 1 fits, the largest smaller one that
// does.
View windowView(int requestedScale, int usableWidth, int usableHeight, bool* tooLarge);

// Called by a backend whenever the window's size changes (full screen
// among others): the picture as large as it fits, keeping its aspect,
// centred; with wholeFactorsOnly, at the largest whole factor that fits (at
// least 1).
View centredView(int width, int height, bool wholeFactorsOnly);

// Called by a backend for every mouse event: the canvas pixel, on one axis,
// under window pixel p, when the canvas's size pixels show from window
// pixel offset over shown pixels. Pixels before the picture map to negative
// canvas pixels, pixels after it to size or more.
int windowToCanvas(int p, int offset, int shown, int size);

// Called by a backend that draws a picture of canvasSize pixels over shown
// pixels smoothly: the whole factor it is first enlarged by, pixel for
// pixel, before being smoothed to its final size: the least one that
// reaches that size, so that a colour edge blends over one screen pixel at
// most.
int sharpFactor(int shown, int canvasSize);
