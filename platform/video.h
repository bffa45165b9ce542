// The drawing window and its software canvas: shapes, text, batch drawing.
#pragma once

#include <cstdint>
#include <string>

// A colour as 0x00BBGGRR (red in the lowest byte).
using Color = std::uint32_t;

// A rectangle in drawing coordinates; both edges belong to it unless an
// operation says otherwise.
struct Rect {
    int left;
    int top;
    int right;
    int bottom;
};

// Text placement formats for drawTextInRect: one vertically centred line.
// The numbers are Windows' DrawText flags DT_SINGLELINE | DT_VCENTER (0x24)
// with DT_LEFT (0), DT_CENTER (1) or DT_RIGHT (2), which the screens pass.
constexpr int TEXT_LEFT = 36;
constexpr int TEXT_CENTER = 37;
constexpr int TEXT_RIGHT = 38;

constexpr int WINDOW_WIDTH = 814;
constexpr int WINDOW_HEIGHT = 630;

// Called once by the entry, as openWindow(WINDOW_WIDTH, WINDOW_HEIGHT, 0).
// Shows the window, resets colours, origin and batch mode, clears the canvas
// to black. The arguments are the caller's statement of what it draws on:
// the canvas is always WINDOW_WIDTH x WINDOW_HEIGHT (the game's layout is
// made for it) and no flag is defined, so the backends read none of them;
// the window's size on screen is the scale's choice. False, with the reason in windowError(), when there is no
// display or no usable font.
bool openWindow(int width, int height, int flags);
// The reason the last openWindow failed.
const std::string& windowError();
// Called once by the entry at the very end.
void closeWindow();
// Called by the menu's loop: false while the window is minimised or hidden,
// when what is drawn is not shown; its animation may then catch up later,
// since the window showing again ends any pacing wait.
bool windowShown();

// Drawing origin: window pixel = drawing coordinate + origin. Mouse
// coordinates ignore it.
void setOrigin(int x, int y);
void setLineColor(Color c);
void setFillColor(Color c);

// Fill every pixel from l to r and t to b, both edges included, corners in
// either order: in the fill colour (solidRect) or in black (clearRect).
void solidRect(int l, int t, int r, int b);
void clearRect(int l, int t, int r, int b);
// A 1-pixel outline in the line colour through (l, t) and (r, b) with corner
// ellipses of ew x eh; the inside is left alone.
void roundRect(int l, int t, int r, int b, int ew, int eh);
// The same shape, filled with black.
void clearRoundRect(int l, int t, int r, int b, int ew, int eh);
// One line of white text on an opaque black box, vertically centred in the
// rectangle (right and bottom exclusive), left / centred / right for
// TEXT_LEFT / TEXT_CENTER / TEXT_RIGHT, clipped to the rectangle.
void drawTextInRect(const std::wstring& text, const Rect& rect, int format);
// Paint the whole canvas black.
void clearDevice();

// Batch drawing, switched on by the main menu around its loop. Outside batch
// mode, what is drawn reaches the window by itself within a frame. In batch
// mode only flushBatch makes the canvas the next image shown; endBatch
// flushes and leaves batch mode.
void beginBatch();
void flushBatch();
void endBatch();
