// The screen base with its opening and farewell, buttons, mouse, keys and pacing.
#include "screen.h"

#include "../platform/clock.h"
#include "../platform/keys.h"
#include "../platform/sound.h"
#include "settings.h"
#include "sounds.h"

MouseMessage lastMouseMessage{};

namespace {

// The white ring around the board grows (or, in black, vanishes) clockwise
// from the four corners at once.
void boardFrame(std::uint32_t pause) {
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
    drawTextInRect(FAREWELL_THANKS, BOARD_TEXT_RECT, TEXT_CENTER);
    setLineColor(COLOR_BLACK);
    panelOutline(40);
    setFillColor(COLOR_BLACK);
    boardFrame(10);
    clearRect(0, 0, 600, 600);
    drawTextInRect(FAREWELL_GOODBYE, BOARD_TEXT_RECT, TEXT_CENTER);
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
    drawTextInRect(caption, Rect{left, top, left + width, top + height}, TEXT_CENTER);
}

bool Button::isClicked() const {
    const int x = lastMouseMessage.x - 10;
    const int y = lastMouseMessage.y - 10;
    const bool over = left < x && x < left + width && top < y && y < top + height;
    setLineColor(over ? COLOR_WHITE : COLOR_DARK_GREY);
    drawOutlines(*this);
    if (!over || lastMouseMessage.kind != MOUSE_LEFT_UP) return false;
    lastMouseMessage.kind = MOUSE_MOVE;  // no other button, no later pass sees it
    playSound(SOUND_CLICK);
    return true;
}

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

void pumpMouse() {
    while (peekMouseMessage()) lastMouseMessage = getMouseMessage();
}

int pollKeys() {
    static const struct {
        Key key;
        int code;
    } ORDER[] = {
        {Key::Escape, 0}, {Key::W, 2}, {Key::E, 3}, {Key::D, 4}, {Key::C, 5}, {Key::S, 6},
        {Key::X, 6},      {Key::Z, 7}, {Key::A, 8}, {Key::Q, 9}, {Key::P, 1},
    };
    for (const auto& entry : ORDER) {
        if (keyDown(entry.key)) return entry.code;
    }
    return -1;
}

void waitTicks(std::uint32_t n) {
    static std::uint32_t last = tickCount();
    last = idleUntil(last, n);
}

void showSaveNotice() {
    clearRect(SAVE_NOTICE_RECT.left, SAVE_NOTICE_RECT.top, SAVE_NOTICE_RECT.right, SAVE_NOTICE_RECT.bottom);
    if (settings.saveFailed) drawTextInRect(SAVE_FAILED_TEXT, SAVE_NOTICE_RECT, TEXT_CENTER);
}

void eraseScreen() {
    clearRect(4, 4, 596, 596);
    clearRect(624, 274, 774, 600);
}

int runUntilBack(Interface& screen) {
    screen.paint();
    Button back;
    for (;;) {
        pumpMouse();
        back = columnButton(SLOT_BOTTOM, BACK_CAPTION);
        if (back.isClicked()) return 0;
        flushBatch();
        waitTicks(1);
    }
}

void closeScreen() {
    columnButton(SLOT_BOTTOM, L"").vanish();
    clearRect(4, 4, 596, 596);
}
