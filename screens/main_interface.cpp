// The main menu: five buttons and a title that wanders over the board.
#include "main_interface.h"

#include <cmath>

#include "../game/game_interface.h"
#include "egg_interface.h"
#include "help_interface.h"
#include "options_interface.h"

namespace {

constexpr int TITLE_WIDTH = 250;
constexpr int TITLE_HEIGHT = 80;
constexpr int TITLE_LAYERS = 8;
constexpr int TITLE_LEFT = 150;
constexpr int TITLE_TOP = 250;

// The title's place on its curve: the angle turns slowly while the radius
// swings between 0 and 120.
struct TitleMotion {
    double theta = 0;
    int r = 0;
    bool growing = true;
    Button button = placed(0, 0);

    void restart() { *this = TitleMotion(); }

    void stepOn() {
        theta += 0.01;
        r += growing ? 1 : -1;
        if (r == 120 || r == 0) growing = !growing;
        button = placed(theta, r);
    }

    static Button placed(double theta, int r) {
        Button b;
        b.set(TITLE_WIDTH, TITLE_HEIGHT, TITLE_LAYERS, static_cast<int>(std::cos(theta) * r + TITLE_LEFT),
              static_cast<int>(std::sin(theta) * (120 - r) + TITLE_TOP), GAME_TITLE);
        return b;
    }
};

struct MenuEntry {
    int top;
    const std::wstring& caption;
};

const MenuEntry START{SLOT_1, START_CAPTION};
const MenuEntry OPTIONS{SLOT_2, OPTIONS_CAPTION};
const MenuEntry HELP{SLOT_3, HELP_CAPTION};
const MenuEntry CREDITS{SLOT_4, CREDITS_CAPTION};
const MenuEntry QUIT{SLOT_BOTTOM, QUIT_CAPTION};

// Open a screen from the menu and come back to a repainted menu.
template <class Screen>
void openScreen(MainInterface& menu, TitleMotion& title) {
    Screen screen;
    screen.run();
    screen.erase();
    menu.paint();
    title.restart();
}

}  // namespace

void MainInterface::paint() {
    erase();
    showSaveNotice();
    TitleMotion().button.draw();
    for (const MenuEntry& e : {START, OPTIONS, HELP, CREDITS, QUIT}) {
        columnButton(e.top, e.caption).draw();
    }
}

int MainInterface::run() {
    paint();
    TitleMotion title;
    beginBatch();
    int f = 1;
    if (pollKeys() != 0) {
        const Button start = columnButton(START.top, START.caption);
        const Button options = columnButton(OPTIONS.top, OPTIONS.caption);
        const Button help = columnButton(HELP.top, HELP.caption);
        const Button credits = columnButton(CREDITS.top, CREDITS.caption);
        const Button quit = columnButton(QUIT.top, QUIT.caption);
        for (;;) {
            pumpMouse();
            if (f % 50 == 0) {
                const Button& was = title.button;
                clearRect(was.left, was.top, was.left + TITLE_WIDTH, was.top + TITLE_HEIGHT);
                title.stepOn();
            }
            const Button& b = title.button;
            drawTextInRect(GAME_TITLE, Rect{b.left, b.top, b.left + TITLE_WIDTH, b.top + TITLE_HEIGHT}, TEXT_CENTER);
            if (b.isClicked()) openScreen<EggInterface>(*this, title);
            if (start.isClicked()) openScreen<GameInterface>(*this, title);
            if (options.isClicked()) openScreen<OptionsInterface>(*this, title);
            if (help.isClicked()) openScreen<HelpInterface>(*this, title);
            if (credits.isClicked()) openScreen<CreditsInterface>(*this, title);
            if (quit.isClicked()) break;
            flushBatch();
            waitTicks(1);
            f = f % 50 + 1;  // the same steps every 50 passes, without ever overflowing
            if (pollKeys() == 0) break;
        }
    }
    endBatch();
    return 0;
}

void MainInterface::erase() { eraseScreen(); }

void MainInterface::close() {
    for (const MenuEntry& e : {START, OPTIONS, HELP, CREDITS, QUIT}) {
        columnButton(e.top, L"").vanish();
    }
    clearRect(4, 4, 596, 596);
}
