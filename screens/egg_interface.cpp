// The hidden version page: version, dedication, what changed, author and date.
#include "egg_interface.h"

#include <string>

#include "../app/sounds.h"
#include "../platform/sound.h"

void EggInterface::paint() {
    playSound(SOUND_NEW_PAGE);
    erase();

    for (const PlacedText& line : VERSION_LINES) {
        drawLabel(line);
    }

    columnButton(SLOT_BOTTOM, BACK_CAPTION).draw();
}

int EggInterface::run() {
    runUntilBack(*this);
    return 0;
}

void EggInterface::erase() { eraseScreen(); }

void EggInterface::close() { closeScreen(); }
