// What every screen shares: the screen base, buttons, mouse, keys, pacing.
#pragma once

#include <cstdint>
#include <string>

#include "../platform/mouse.h"
#include "../platform/video.h"

// Outline colours of buttons.
constexpr Color COLOR_BLACK = 0x000000;
constexpr Color COLOR_WHITE = 0xFFFFFF;
constexpr Color COLOR_DARK_GREY = 0x555555;
constexpr Color COLOR_LIGHT_GREY = 0xAAAAAA;
constexpr Color COLOR_LIGHT_RED = 0x5555FF;
constexpr Color COLOR_LIGHT_MAGENTA = 0xFF55FF;
constexpr Color COLOR_LIGHT_GREEN = 0x55FF55;
constexpr Color COLOR_YELLOW = 0x55FFFF;

// The game's title line, on the menu, the options and the help page.
inline const std::wstring GAME_TITLE = L"------ ORLO'S SNAKE 3 ------";

// A line of text and the rectangle it is centred in.
struct PlacedText {
    Rect rect;
    const wchar_t* text;
};

// Captions of the column buttons that several screens share.
inline const std::wstring BACK_CAPTION = L"BACK";
inline const std::wstring QUIT_CAPTION = L"QUIT";
inline const std::wstring BACK_TO_MENU_CAPTION = L"BACK TO MENU";

// The farewell's two lines, one after the other, centred on the board.
inline const std::wstring FAREWELL_THANKS = L"Thanks for your playing !";
inline const std::wstring FAREWELL_GOODBYE = L"See you later ;) !";
constexpr Rect BOARD_TEXT_RECT{0, 0, 600, 600};

// Layout of the right-hand column.
constexpr int COLUMN_LEFT = 624;
constexpr int BUTTON_WIDTH = 150;
constexpr int BUTTON_HEIGHT = 35;
constexpr int BUTTON_LAYERS = 5;
constexpr int SLOT_1 = 274;
constexpr int SLOT_2 = 314;
constexpr int SLOT_3 = 354;
constexpr int SLOT_4 = 394;
constexpr int SLOT_BOTTOM = 554;

// A screen: paints itself, runs its loop until the player leaves it, and
// erases what it drew. The opener creates it, calls run, then erase, and
// destroys it; an opener that is a screen then paints itself again.
class Interface {
public:
    virtual ~Interface() = default;
    // The base paints the board frame and the panel outline.
    virtual void paint();
    // The base runs the opening animation.
    virtual int run();
    // The base clears the whole canvas.
    virtual void erase();
    // The base runs the farewell animation.
    virtual void close();
};

// One rectangular button with rounded corners; screens fill one record
// anew for each button they draw or test.
struct Button {
    int width = 0;
    int height = 0;
    int layers = 0;  // 0: a plain centred label
    int left = 0;
    int top = 0;
    std::wstring caption;

    void set(int w, int h, int nLayers, int x, int y, const std::wstring& text);
    void setCaption(const std::wstring& text);
    // Outlines in dark grey and the caption.
    void draw() const;
    // Hover frame (white under the pointer, dark grey otherwise); true, with
    // the click sound, when the last mouse message is a left release over
    // the button. The click is then consumed.
    bool isClicked() const;
    // Outlines vanish one by one, then the button's rectangle is cleared.
    void vanish() const;
};

// A plain centred text label: a button of w x h with no outline.
void drawLabel(int w, int h, int left, int top, const std::wstring& caption);
// The same, for a line and its rectangle.
void drawLabel(const PlacedText& line);

// A standard 150 x 35 column button with 5 layers at (624, top).
Button columnButton(int top, const std::wstring& caption);

// The last mouse message taken from the window.
extern MouseMessage lastMouseMessage;
// Take every waiting mouse message; the last one stays in lastMouseMessage.
void pumpMouse();

// The first of the game's keys held down: 0 Esc, 2 ... 9 the keys around S
// clockwise from W (S or X is 6), 1 P, -1 none.
int pollKeys();

// Wait until at least n ms have passed since the previous waitTicks
// returned, anywhere in the program.
void waitTicks(std::uint32_t n);

// Clear the board interior and the button column.
void eraseScreen();

// Where the player is told that the settings file could not be written: the
// lower part of the status panel, below the time left, empty outside a game.
inline const std::wstring SAVE_FAILED_TEXT = L"SAVING FAILED !";
constexpr Rect SAVE_NOTICE_RECT{630, 230, 768, 255};
// Called by the screens that show the panel area after a save may have
// failed: clears the notice's place, then shows the notice while the last
// save failed (settings.saveFailed).
void showSaveNotice();
// Paint the screen, then wait for its BACK button; returns 0.
int runUntilBack(Interface& screen);
// The BACK place vanishes and the board interior is cleared.
void closeScreen();
