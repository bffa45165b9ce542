// What every screen shares: the screen base, buttons, mouse, keys, pacing.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "../platform/mouse.h"
#include "../platform/nav.h"
#include "../platform/translate.h"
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

// Captions of the column buttons that several screens share (translated,
// as every caption, by Button::draw).
// TRANSLATORS: each button caption fits its 150-pixel button: some 13 capitals.
inline const std::wstring BACK_CAPTION = N_(L"BACK");
inline const std::wstring QUIT_CAPTION = N_(L"QUIT");
inline const std::wstring BACK_TO_MENU_CAPTION = N_(L"BACK TO MENU");

// The farewell's two lines, one after the other, centred on the board.
inline const std::wstring FAREWELL_THANKS = N_(L"Thanks for your playing !");
inline const std::wstring FAREWELL_GOODBYE = N_(L"See you later ;) !");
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
constexpr int SLOT_5 = 434;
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
// anew for each button they draw or test. The caption is the English text:
// it is shown in the player's language.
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
    // The pointer of the last mouse message is strictly inside the button.
    bool pointerOver() const;
    // The outlines, white or dark grey.
    void drawFrame(bool white) const;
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
// True when any came.
bool pumpMouse();

// The highlight that the keyboard and the pad move over a screen's buttons.
// A screen loop keeps one: after pumpMouse in every pass it calls
// takeInput, then tests its buttons through isClicked, always in the same
// order. The screen opens with no highlight, so that the mouse alone sees
// the screen as it always was; the first navigation press shows it on the
// first button. From then on the last input decides which button is white:
// a mouse message gives the frame back to the pointer, and a press starts
// from the button under it.
class ButtonNav {
public:
    static constexpr int NONE = -1;
    static constexpr int MAX_BUTTONS = 16;

    // rows: the row of each button, in test order (Left and Right move
    // within a row; Tab, Shift+Tab, Up and Down go through all in order).
    // back: the button that Esc and the pad's B press, or NONE. Presses made
    // before the screen opened are dropped.
    explicit ButtonNav(std::initializer_list<int> rows, int back = NONE);
    // Every press that is not a move (Esc, Enter, Space, P and the pad's A,
    // B and Start) presses the back button: the pause screen's way.
    void backOnAnyPress() { backOnAnyPress_ = true; }

    // A button shows from now on, tested at index at, in the given row; the
    // highlight stays on the button it was on.
    void insert(int at, int row);

    // Called once per pass after pumpMouse, with what it returned.
    void takeInput(bool mouseCame);
    // Button::isClicked, with the highlight: true as well when a press came
    // for this button, with the same click sound.
    bool isClicked(const Button& b);
    // The last button pressed was pressed by a key or the pad.
    bool pressedByKey() const { return byKey_; }

private:
    void apply(NavPress press);
    // The button the highlight is on now: the keyboard's, or the one under
    // the pointer; NONE when no button is white.
    int current() const;

    int count_ = 0;
    int rows_[MAX_BUTTONS] = {};
    Rect rects_[MAX_BUTTONS] = {};  // as tested in the last pass; empty before
    int back_ = NONE;
    bool backOnAnyPress_ = false;
    int highlight_ = NONE;  // the keyboard's button
    bool keyboard_ = false; // the last input was a key or the pad
    int press_ = NONE;      // the button a press clicks in this pass
    int position_ = 0;      // the button the next isClicked tests
    bool byKey_ = false;
};

// The first of the game's keys held down: 0 Esc, 2 ... 9 the keys around S
// clockwise from W (S or X is 6), 1 P, -1 none.
int pollKeys();

// Wait until at least n ms have passed since the previous waitTicks
// returned, anywhere in the program.
void waitTicks(std::uint32_t n);
// A loop's wait when nothing can change in its next passes - 1 passes
// unless input comes: waits as waitTicks(n) would, passes times over, as if
// the loop had run the passes between, and returns early, at the pass the
// input would first be seen in. Returns how many passes of n ms went by
// (1 ... passes), the one to run now included; a loop that counts its
// passes adds them all.
std::uint32_t waitPasses(std::uint32_t n, std::uint32_t passes);
// Off, waitPasses waits a single pass like waitTicks: the plain pass every
// n ms that the skipping must match. On by default.
void setPassSkipping(bool on);
// waitPasses's count for a loop that waits only for input.
constexpr std::uint32_t UNTIL_INPUT = 0xFFFFFFFFu;

// Clear the board interior and the button column.
void eraseScreen();

// Where the player is told that the settings file could not be written: the
// lower part of the status panel, below the time left, empty outside a game.
// TRANSLATORS: 138 pixels wide in the panel: some 14 capitals.
inline const std::wstring SAVE_FAILED_TEXT = N_(L"SAVING FAILED !");
constexpr Rect SAVE_NOTICE_RECT{630, 230, 768, 255};
// Called by the screens that show the panel area after a save may have
// failed: clears the notice's place, then shows the notice while the last
// save failed (settings.saveFailed).
void showSaveNotice();
// Paint the screen, then wait for its BACK button (or Esc, or the pad's B;
// with anyPress, any press but a move). Returns 0 when clicked, 1 when a
// key or the pad pressed it.
int runUntilBack(Interface& screen, bool anyPress = false);
// The BACK place vanishes and the board interior is cleared.
void closeScreen();
