// The hidden version page: version, dedication, what changed, author and date.
#include "egg_interface.h"

#include <string>

#include "../app/sounds.h"
#include "../platform/sound.h"

namespace {

struct PageLine {
    int width;
    int height;
    int left;
    int top;
    const wchar_t* caption;
};

constexpr PageLine PAGE_LINES[] = {
    {600, 50, 0, 100, L"------ ORLO'S SNAKE 3 ------"},
    {600, 50, 0, 150, L"VERSION " SNAKE3_VERSION},
    {600, 50, 0, 200, L"For Corvane."},
    {600, 50, 0, 250, L"Sounds comes from the game MARBLEWAY."},
    {600, 50, 0, 300, L"Now use virtual key info."},
    {600, 50, 0, 350, L"Now use absolute delay."},
    {600, 50, 0, 400, L"Now use Unicode."},
    {200, 25, 400, 500, L"Orlo"},
    {200, 25, 400, 525, L"2021.9.14"},
};

}  // namespace

void EggInterface::paint() {
    playSound(SOUND_NEW_PAGE);
    erase();

    for (const PageLine& line : PAGE_LINES) {
        drawLabel(line.width, line.height, line.left, line.top, line.caption);
    }

    columnButton(SLOT_BOTTOM, L"BACK").draw();
}

int EggInterface::run() { return runUntilBack(*this); }

void EggInterface::erase() { eraseScreen(); }

void EggInterface::close() { closeScreen(); }
