// The pause, game-over and fatal-error screens.
#include "system_screens.h"

#include "../app/sounds.h"
#include "../platform/sound.h"

// Draws and runs three screens that share one shape: paint erases and then draws captions and
// buttons, run paints and takes input until a choice is made, and erase and close clear up. The
// pause screen leaves its loop to runUntilBack, while the game-over and fatal-error screens each
// loop over their own buttons. Pause and game over clear only fixed rectangles, whereas the fatal
// error clears through eraseScreen and closeScreen.
void PauseInterface::paint() {
    erase();
    columnButton(SLOT_BOTTOM, BACK_CAPTION).draw();
}

// Esc, Enter, Space, P and the pad's A, B and Start resume as BACK does.
int PauseInterface::run() { return runUntilBack(*this, true); }

void PauseInterface::erase() { clearRect(624, 274, 774, 600); }

void PauseInterface::close() { columnButton(SLOT_BOTTOM, L"").vanish(); }

void OverInterface::paint() {
    if (!back_) playSound(SOUND_DEAD);
    erase();
    drawLabel(GAME_OVER_LINE);
    columnButton(SLOT_1, PLAY_AGAIN_CAPTION).draw();
    if (withReplay_) columnButton(SLOT_2, WATCH_REPLAY_CAPTION).draw();
    columnButton(SLOT_BOTTOM, BACK_TO_MENU_CAPTION).draw();
}

int OverInterface::run() {
    paint();
    // Esc goes back to the menu.
    ButtonNav nav = withReplay_ ? ButtonNav({0, 1, 2}, 2) : ButtonNav({0, 1}, 1);
    for (;;) {
        nav.takeInput(pumpMouse());
        if (nav.isClicked(columnButton(SLOT_1, PLAY_AGAIN_CAPTION))) return 1;
        // withReplay_ is tested first, so a button that paint left out is never offered as a
        // choice.
        if (withReplay_ && nav.isClicked(columnButton(SLOT_2, WATCH_REPLAY_CAPTION))) return 2;
        if (nav.isClicked(columnButton(SLOT_BOTTOM, BACK_TO_MENU_CAPTION))) return -1;
        flushBatch();
        waitPasses(10, UNTIL_INPUT);
    }
}

// The first rectangle covers the box of GAME_OVER_LINE with 10 pixels more on the right, the
// second the same button area as the pause screen.
void OverInterface::erase() {
    clearRect(650, 90, 760, 120);
    clearRect(624, 274, 774, 600);
}

void OverInterface::close() {
    if (withReplay_) columnButton(SLOT_2, L"").vanish();
    columnButton(SLOT_BOTTOM, L"").vanish();
    clearRect(650, 90, 760, 120);
}

void ErrorInterface::paint() {
    playSound(SOUND_ERROR);
    erase();
    for (const PlacedText& line : ERROR_LINES) drawLabel(line);
    columnButton(SLOT_BOTTOM, QUIT_CAPTION).draw();
}

int ErrorInterface::run() {
    paint();
    ButtonNav nav({0}, 0);  // Esc leaves, as from the menu
    Button quit;
    for (;;) {
        nav.takeInput(pumpMouse());
        quit = columnButton(SLOT_BOTTOM, QUIT_CAPTION);
        if (nav.isClicked(quit)) return 0;
        flushBatch();
        waitPasses(1, UNTIL_INPUT);
    }
}

void ErrorInterface::erase() { eraseScreen(); }

void ErrorInterface::close() { closeScreen(); }
