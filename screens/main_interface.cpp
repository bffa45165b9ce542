// The main menu: five buttons and a title that wanders over the board.
#include "main_interface.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "../app/replay_files.h"
#include "../app/trace.h"
#include "../game/replay.h"
#include "../game/replay_watch.h"
#include "../platform/host_files.h"
#include "../platform/opened_files.h"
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
const MenuEntry BEST_GAME{SLOT_5, BEST_GAME_CAPTION};
const MenuEntry QUIT{SLOT_BOTTOM, QUIT_CAPTION};

// Open a screen from the menu and come back to a repainted menu, its
// highlight where it was; presses meant for the screen are dropped.
template <class Screen>
void openScreen(MainInterface& menu, TitleMotion& title) {
    Screen screen;
    screen.run();
    screen.erase();
    menu.paint();
    title.restart();
    clearNavPresses();
}

// The game that set the high score is kept.
bool hasBestGame() { return hostExists(replayPath(BEST_REPLAY)); }

// Plays a replay file (or link) from the menu and comes back to it as
// openScreen does; one line on stderr says why one cannot be read.
void openReplay(MainInterface& menu, TitleMotion& title, const std::string& pathOrLink, WatchFrom from) {
    Replay replay;
    std::string why;
    if (!readReplay(pathOrLink, replay, why)) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return;
    }
    watchReplayAlone(replay, from);
    menu.paint();
    title.restart();
    clearNavPresses();
}

// The title moves in every 50th pass: when f, counting passes 1 ... 50,
// is 50.
constexpr int PASSES_PER_MOVE = 50;
// Moves the menu may let go by unseen while the window is hidden, before it
// wakes to catch up.
constexpr std::uint32_t HIDDEN_MOVES = 20;

}  // namespace

void MainInterface::paint() {
    erase();
    showSaveNotice();
    TitleMotion().button.draw();
    for (const MenuEntry& e : {START, OPTIONS, HELP, CREDITS, QUIT}) {
        columnButton(e.top, e.caption).draw();
    }
    if (hasBestGame()) columnButton(BEST_GAME.top, BEST_GAME.caption).draw();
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
        const Button bestGame = columnButton(BEST_GAME.top, BEST_GAME.caption);
        const Button quit = columnButton(QUIT.top, QUIT.caption);
        // The wandering title is the mouse's secret; Esc leaves the menu.
        // BEST GAME shows once a record's game is kept.
        bool withBest = hasBestGame();
        ButtonNav nav = withBest ? ButtonNav({0, 1, 2, 3, 4, 5}) : ButtonNav({0, 1, 2, 3, 4});
        // An Esc that has just left a screen opened from here is still
        // held: it leaves the menu only once it was let go.
        bool escLetGo = true;
        // A pass that came back from a screen is followed by one at once:
        // a key still held acts in it.
        bool cameBack = false;
        auto open = [&](auto opener) {
            opener(*this, title);
            escLetGo = false;
            cameBack = true;
            // A game may have kept a record's game: BEST GAME comes.
            if (!withBest && hasBestGame()) {
                withBest = true;
                nav.insert(4, 4);
            }
        };
        std::string opened;
        auto moveTitle = [&title] {
            const Button& was = title.button;
            clearRect(was.left, was.top, was.left + TITLE_WIDTH, was.top + TITLE_HEIGHT);
            title.stepOn();
            trace(TraceEvent::TitleMove);
        };
        for (;;) {
            nav.takeInput(pumpMouse());
            if (f % PASSES_PER_MOVE == 0) moveTitle();
            const Button& b = title.button;
            drawTextInRect(GAME_TITLE, Rect{b.left, b.top, b.left + TITLE_WIDTH, b.top + TITLE_HEIGHT}, TEXT_CENTER);
            if (b.isClicked()) open(openScreen<EggInterface>);
            if (nav.isClicked(start)) open(openScreen<GameInterface>);
            if (nav.isClicked(options)) open(openScreen<OptionsInterface>);
            if (nav.isClicked(help)) open(openScreen<HelpInterface>);
            if (nav.isClicked(credits)) open(openScreen<CreditsInterface>);
            if (withBest && nav.isClicked(bestGame)) {
                open([](MainInterface& m, TitleMotion& t) {
                    openReplay(m, t, replayPath(BEST_REPLAY), WatchFrom::BestGame);
                });
            }
            if (nav.isClicked(quit)) break;
            // A replay dropped on the window (or opened from a link).
            if (takeOpenedFile(&opened)) {
                open([&opened](MainInterface& m, TitleMotion& t) { openReplay(m, t, opened, WatchFrom::File); });
            }
            flushBatch();
            // Only the title's moves change the menu without input. Unseen,
            // several moves go by at once, unless a click waits for the
            // title to come under it.
            std::uint32_t toWait = PASSES_PER_MOVE - f % PASSES_PER_MOVE;
            if (!windowShown() && lastMouseMessage.kind != MOUSE_LEFT_UP) {
                toWait += (HIDDEN_MOVES - 1) * PASSES_PER_MOVE;
            }
            const std::uint32_t passes = waitPasses(1, cameBack ? 1 : toWait);
            cameBack = false;
            // The moves of the passes skipped; the pass to run now makes its own.
            const std::uint32_t into = f % PASSES_PER_MOVE + passes - 1;
            for (std::uint32_t i = 0; i < into / PASSES_PER_MOVE; ++i) moveTitle();
            f = static_cast<int>(into % PASSES_PER_MOVE) + 1;
            if (pollKeys() == 0) {
                if (escLetGo) break;
            } else {
                escLetGo = true;
            }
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
    if (hasBestGame()) columnButton(BEST_GAME.top, L"").vanish();
    clearRect(4, 4, 596, 596);
}
