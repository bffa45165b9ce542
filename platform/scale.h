// The window's integer scale: how many window pixels, each way, show one canvas pixel.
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

// Called by a backend's openWindow with the display's usable area in
// pixels: the largest scale, at most MAX_WINDOW_SCALE and at least
// MIN_WINDOW_SCALE, whose window with its title bar and borders fits.
int fittingScale(int usableWidth, int usableHeight);

// Called by a backend for every mouse event: the canvas pixel, on one axis,
// under window pixel p of a window shown at the scale. Pixels left of or
// above the window map to negative canvas pixels.
int windowToCanvas(int p, int scale);
