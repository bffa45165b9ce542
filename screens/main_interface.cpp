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

    void restart() { *this = TitleMotion(); }

    void stepOn() {
        theta += 0.01;
        r += growing ? 1 : -1;
        if (r == 120 || r == 0) growing = !growing;
    }

    Button button() const {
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
    TitleMotion().button().draw();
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
        for (;;) {
            pumpMouse();
            Button b = title.button();
            if (f % 50 == 0) {
                title.stepOn();
                clearRect(b.left, b.top, b.left + TITLE_WIDTH, b.top + TITLE_HEIGHT);
                b = title.button();
            }
            drawTextInRect(GAME_TITLE, Rect{b.left, b.top, b.left + TITLE_WIDTH, b.top + TITLE_HEIGHT}, TEXT_CENTER);
            if (b.isClicked()) openScreen<EggInterface>(*this, title);
            if (columnButton(START.top, START.caption).isClicked()) openScreen<GameInterface>(*this, title);
            if (columnButton(OPTIONS.top, OPTIONS.caption).isClicked()) openScreen<OptionsInterface>(*this, title);
            if (columnButton(HELP.top, HELP.caption).isClicked()) openScreen<HelpInterface>(*this, title);
            if (columnButton(CREDITS.top, CREDITS.caption).isClicked()) openScreen<CreditsInterface>(*this, title);
            if (columnButton(QUIT.top, QUIT.caption).isClicked()) break;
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
