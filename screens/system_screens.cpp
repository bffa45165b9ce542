// The pause, game-over and fatal-error screens.
#include "system_screens.h"

#include "../app/sounds.h"
#include "../platform/sound.h"

void PauseInterface::paint() {
    erase();
    columnButton(SLOT_BOTTOM, L"BACK").draw();
}

int PauseInterface::run() { return runUntilBack(*this); }

void PauseInterface::erase() { clearRect(624, 274, 774, 600); }

void PauseInterface::close() { columnButton(SLOT_BOTTOM, L"").vanish(); }

void OverInterface::paint() {
    playSound(SOUND_DEAD);
    erase();
    drawLabel(100, 30, 650, 90, L"GAME OVER !");
    columnButton(SLOT_1, L"PLAY AGAIN").draw();
    columnButton(SLOT_BOTTOM, L"BACK TO MENU").draw();
}

int OverInterface::run() {
    paint();
    Button button;
    for (;;) {
        pumpMouse();
        button = columnButton(SLOT_1, L"PLAY AGAIN");
        if (button.isClicked()) return 1;
        button = columnButton(SLOT_BOTTOM, L"BACK TO MENU");
        if (button.isClicked()) return -1;
        flushBatch();
        waitTicks(10);
    }
}

void OverInterface::erase() {
    clearRect(650, 90, 760, 120);
    clearRect(624, 274, 774, 600);
}

void OverInterface::close() {
    columnButton(SLOT_BOTTOM, L"").vanish();
    clearRect(650, 90, 760, 120);
}

void ErrorInterface::paint() {
    playSound(SOUND_ERROR);
    erase();
    drawLabel(600, 50, 0, 100, L"ORLO'S SNAKE 3");
    drawLabel(600, 50, 0, 200, L"***** FATAL ERROR *****");
    drawLabel(600, 50, 0, 250, L"ESSENTIAL FILES LOST !");
    drawLabel(600, 50, 0, 300, L"WE ARE REALLY SORRY ABOUT THIS :(");
    columnButton(SLOT_BOTTOM, L"QUIT").draw();
}

int ErrorInterface::run() {
    paint();
    Button quit;
    for (;;) {
        pumpMouse();
        quit = columnButton(SLOT_BOTTOM, L"QUIT");
        if (quit.isClicked()) return 0;
        flushBatch();
        waitTicks(1);
    }
}

void ErrorInterface::erase() { eraseScreen(); }

void ErrorInterface::close() { closeScreen(); }
