// The screen base with its opening and farewell, buttons, mouse, keys and pacing.
#include "screen.h"

#include <algorithm>

#include "../platform/clock.h"
#include "../platform/keys.h"
#include "../platform/sound.h"
#include "settings.h"
#include "sounds.h"

// Draws the shared frame and buttons, turns mouse, keyboard and pad input into clicks, and paces
// the loops. pumpMouse leaves the newest message in lastMouseMessage, which the button tests read
// and change when they consume a click. In a loop such as runUntilBack, takeInput comes first and
// starts a new count of buttons, then ButtonNav::isClicked tests them in a fixed order, and the
// loop flushes and waits. The waits share one time stamp inside waitPasses, so drawing time
// between two waits counts towards the second.
MouseMessage lastMouseMessage{};

namespace {

// The white ring around the board grows (or, in black, vanishes) clockwise
// from the four corners at once.
void boardFrame(std::uint32_t pause) {
    // The caller chooses the fill colour. The four sides advance together in 100 steps of 6
    // pixels: the top runs from -3 to 597 and the bottom from 603 back to 3, so each side covers
    // its starting corner and leaves the other to its neighbour. With a pause of 10 the waits add
    // up to about a second.
    for (int k = 0; k < 100; ++k) {
        const int i = -3 + 6 * k;
        const int a = 597 - 6 * k;
        solidRect(i, -3, i + 6, 3);
        solidRect(597, i, 603, i + 6);
        solidRect(a, 597, a + 6, 603);
        solidRect(-3, a, 3, a + 6);
        waitTicks(pause);
    }
}

// The five nested outlines of the side panel, outermost first.
void panelOutline(std::uint32_t pause) {
    for (int j = 0; j < 5; ++j) {
        roundRect(624 + j, j, 774 - j, 264 - j, 20, 20);
        waitTicks(pause);
    }
}

// The line colour must be set before. Each layer lies one pixel further in, and 0 layers draw
// nothing, which is how drawLabel gets plain text.
void drawOutlines(const Button& b) {
    for (int i = 0; i < b.layers; ++i) {
        roundRect(b.left + i, b.top + i, b.left + b.width - i, b.top + b.height - i, 10, 10);
    }
}

}  // namespace

void Interface::paint() {
    setFillColor(COLOR_WHITE);
    boardFrame(10);
    setLineColor(COLOR_WHITE);
    panelOutline(40);
}

int Interface::run() {
    playSound(SOUND_LOAD);
    setFillColor(COLOR_WHITE);
    boardFrame(10);
    panelOutline(20);
    return 0;
}

void Interface::erase() { clearDevice(); }

void Interface::close() {
    playSound(SOUND_QUIT);
    drawTextInRect(tr(FAREWELL_THANKS), BOARD_TEXT_RECT, TEXT_CENTER);
    setLineColor(COLOR_BLACK);
    panelOutline(40);
    setFillColor(COLOR_BLACK);
    boardFrame(10);
    // Both farewell lines are centred in the same rectangle, so the first has to go before the
    // second is drawn.
    clearRect(0, 0, 600, 600);
    drawTextInRect(tr(FAREWELL_GOODBYE), BOARD_TEXT_RECT, TEXT_CENTER);
    waitTicks(2000);
}

void Button::set(int w, int h, int nLayers, int x, int y, const std::wstring& text) {
    width = w;
    height = h;
    layers = nLayers;
    left = x;
    top = y;
    caption = text;
}

void Button::setCaption(const std::wstring& text) { caption = text; }

void Button::draw() const {
    setLineColor(COLOR_DARK_GREY);
    drawOutlines(*this);
    drawTextInRect(tr(caption), Rect{left, top, left + width, top + height}, TEXT_CENTER);
}

namespace {

// The pointer of the last mouse message is strictly inside the rectangle.
bool pointerInside(const Rect& r) {
    // Messages are in window coordinates, while drawing is shifted by the setOrigin(10, 10) of
    // runProgram. The strict tests below also mean that an empty rectangle contains no point,
    // which ButtonNav uses for buttons not yet tested.
    const int x = lastMouseMessage.x - 10;
    const int y = lastMouseMessage.y - 10;
    return r.left < x && x < r.right && r.top < y && y < r.bottom;
}

// A left release over a button is its click: consumed, so that no other
// button and no later pass sees it, and heard.
bool takeClick(bool over) {
    if (!over || lastMouseMessage.kind != MOUSE_LEFT_UP) return false;
    // Only the kind changes; the position stays, so the button under the pointer keeps its white
    // frame.
    lastMouseMessage.kind = MOUSE_MOVE;
    playSound(SOUND_CLICK);
    return true;
}

}  // namespace

bool Button::pointerOver() const { return pointerInside(Rect{left, top, left + width, top + height}); }

void Button::drawFrame(bool white) const {
    setLineColor(white ? COLOR_WHITE : COLOR_DARK_GREY);
    drawOutlines(*this);
}

bool Button::isClicked() const {
    const bool over = pointerOver();
    drawFrame(over);
    return takeClick(over);
}

// Does not use the caption, so closeScreen can pass an empty one. Five layers take about 200 ms.
void Button::vanish() const {
    setLineColor(COLOR_BLACK);
    for (int i = 0; i < layers; ++i) {
        roundRect(left + i, top + i, left + width - i, top + height - i, 10, 10);
        waitTicks(40);
    }
    clearRect(left, top, left + width, top + height);
}

void drawLabel(int w, int h, int left, int top, const std::wstring& caption) {
    Button b;
    b.set(w, h, 0, left, top, caption);
    b.draw();
}

void drawLabel(const PlacedText& line) {
    const Rect& r = line.rect;
    drawLabel(r.right - r.left, r.bottom - r.top, r.left, r.top, line.text);
}

Button columnButton(int top, const std::wstring& caption) {
    Button b;
    b.set(BUTTON_WIDTH, BUTTON_HEIGHT, BUTTON_LAYERS, COLUMN_LEFT, top, caption);
    return b;
}

bool pumpMouse() {
    bool came = false;
    while (peekMouseMessage()) {
        lastMouseMessage = getMouseMessage();
        came = true;
    }
    return came;
}

ButtonNav::ButtonNav(std::initializer_list<int> rows, int back) : back_(back) {
    for (int row : rows) {
        if (count_ < MAX_BUTTONS) rows_[count_++] = row;
    }
    // A back index with no button behind it would never be reached by isClicked, so it becomes
    // NONE.
    if (back_ >= count_) back_ = NONE;
    clearNavPresses();
}

void ButtonNav::insert(int at, int row) {
    if (count_ == MAX_BUTTONS || at < 0 || at > count_) return;
    // Runs from the end down, so that no entry is overwritten before it has moved up.
    for (int i = count_; i > at; --i) {
        rows_[i] = rows_[i - 1];
        rects_[i] = rects_[i - 1];
    }
    rows_[at] = row;
    rects_[at] = Rect{};
    ++count_;
    // NONE is -1 and at is not negative, so an unset highlight or back button stays unset.
    // Inserting at 1 moves a highlight on 2 to 3.
    if (highlight_ >= at) ++highlight_;
    if (back_ >= at) ++back_;
}

int ButtonNav::current() const {
    if (keyboard_) return highlight_;
    for (int i = 0; i < count_; ++i) {
        if (pointerInside(rects_[i])) return i;
    }
    return NONE;
}

void ButtonNav::apply(NavPress press) {
    const bool move = press == NavPress::Previous || press == NavPress::Next || press == NavPress::Left ||
                      press == NavPress::Right;
    // Only a replay's own loop reads the speed switch.
    if (press == NavPress::Speed) return;
    if (!move && backOnAnyPress_) {
        press_ = back_;
        return;
    }
    if (press == NavPress::Back) {
        if (back_ != NONE) press_ = back_;
        return;
    }
    // Without buttons the % count_ below would divide by zero.
    if (press == NavPress::Pause || count_ == 0) return;
    const int at = current();
    keyboard_ = true;
    if (at == NONE) {
        highlight_ = 0;  // the first press only shows where the highlight is
        return;
    }
    highlight_ = at;
    switch (press) {
    // Adding count_ keeps the value from going negative: with 3 buttons, going back from 0 gives
    // (0 + 2) % 3 = 2. Left and Right do not wrap and stop at the end of their row.
    case NavPress::Previous: highlight_ = (at + count_ - 1) % count_; break;
    case NavPress::Next: highlight_ = (at + 1) % count_; break;
    case NavPress::Left:
        if (at > 0 && rows_[at - 1] == rows_[at]) highlight_ = at - 1;
        break;
    case NavPress::Right:
        if (at + 1 < count_ && rows_[at + 1] == rows_[at]) highlight_ = at + 1;
        break;
    default: press_ = at; break;  // Accept, Start
    }
}

void ButtonNav::takeInput(bool mouseCame) {
    // Done before the presses are applied, so a press wins over a mouse message of the same pass.
    if (mouseCame) keyboard_ = false;
    position_ = 0;
    NavPress press;
    while (takeNavPress(&press)) apply(press);
}

bool ButtonNav::isClicked(const Button& b) {
    // Buttons are known by the order of the calls since takeInput; skipping or swapping a test
    // would give a button another one's row and presses.
    const int index = position_++;
    const bool over = b.pointerOver();
    if (index < count_) rects_[index] = Rect{b.left, b.top, b.left + b.width, b.top + b.height};
    b.drawFrame(keyboard_ ? index == highlight_ : over);
    if (index == press_) {
        press_ = NONE;
        byKey_ = true;
        playSound(SOUND_CLICK);
        return true;
    }
    if (!takeClick(over)) return false;
    byKey_ = false;
    return true;
}

int pollKeys() {
    static const struct {
        Key key;
        int code;
    } ORDER[] = {
        {Key::Escape, 0}, {Key::W, 2}, {Key::E, 3}, {Key::D, 4}, {Key::C, 5}, {Key::S, 6},
        {Key::X, 6},      {Key::Z, 7}, {Key::A, 8}, {Key::Q, 9}, {Key::P, 1},
    };
    // The first held key in the table wins, so Esc comes before the directions and P is last.
    for (const auto& entry : ORDER) {
        if (keyDown(entry.key)) return entry.code;
    }
    return -1;
}

namespace {
bool passSkipping = true;
}  // namespace

void setPassSkipping(bool on) { passSkipping = on; }

void waitTicks(std::uint32_t n) { waitPasses(n, 1); }

std::uint32_t waitPasses(std::uint32_t n, std::uint32_t passes) {
    // The end of the previous wait, wherever it was.
    static std::uint32_t last = tickCount();
    if (!passSkipping || n == 0 || passes == 0) passes = 1;
    // A late pass is followed by one at once, and the passes after it
    // count from there.
    const bool late = tickCount() - last >= n;
    // Kept because last is about to be replaced, and the passes are counted from the old stamp.
    const std::uint32_t since = last;
    last = idleUntil(since, n, passes);
    // With n 10, since 1000 and last 1030 this gives 3 passes. An n of 0 makes late true, so the
    // division is not reached; the unsigned difference stays right when the stamps wrap around.
    return late ? 1 : std::clamp<std::uint32_t>((last - since) / n, 1, passes);
}

void showSaveNotice() {
    clearRect(SAVE_NOTICE_RECT.left, SAVE_NOTICE_RECT.top, SAVE_NOTICE_RECT.right, SAVE_NOTICE_RECT.bottom);
    if (settings.saveFailed) drawTextInRect(tr(SAVE_FAILED_TEXT), SAVE_NOTICE_RECT, TEXT_CENTER);
}

void eraseScreen() {
    // The ring reaches from -3 to 3 and from 597 to 603, so these bounds leave it standing; the
    // column is cleared from below the panel, which ends at 264.
    clearRect(4, 4, 596, 596);
    clearRect(624, 274, 774, 600);
}

int runUntilBack(Interface& screen, bool anyPress) {
    screen.paint();
    ButtonNav nav({0}, 0);
    if (anyPress) nav.backOnAnyPress();
    Button back;
    for (;;) {
        nav.takeInput(pumpMouse());
        back = columnButton(SLOT_BOTTOM, BACK_CAPTION);
        // Draws just the frame, so the caption has to come from the screen's own paint.
        if (nav.isClicked(back)) return nav.pressedByKey() ? 1 : 0;
        flushBatch();
        // Nothing on the screen changes by itself here, so the loop can sleep until input comes.
        waitPasses(1, UNTIL_INPUT);
    }
}

void closeScreen() {
    columnButton(SLOT_BOTTOM, L"").vanish();
    clearRect(4, 4, 596, 596);
}
