// The help page (keys and foods) and the credits page, each left by BACK.
#include "help_interface.h"

#include <string>

#include "../app/settings.h"
#include "../app/sounds.h"
#include "../game/board.h"
#include "../game/food_look.h"
#include "../platform/sound.h"
#include "../platform/video.h"

void HelpInterface::paint() {
    playSound(SOUND_NEW_PAGE);
    erase();

    drawLabel(600, 50, 0, 50, GAME_TITLE);
    drawLabel(HELP_THANKS);
    drawLabel(KEY_INFORMATION);

    // One Button serves every cap: set gives it the size, layers, place and caption of the next
    // one before each draw.
    Button cap;
    for (const KeyCap& key : KEY_CAPS) {
        cap.set(KEY_CAP_SIZE, KEY_CAP_SIZE, key.layers, key.left, key.top, key.caption);
        cap.draw();
    }

    for (const PlacedText& line : KEY_LINES) {
        drawTextInRect(tr(line.text), line.rect, TEXT_CENTER);
    }

    drawLabel(FOOD_INFORMATION);
    drawLabel(FOOD_COUNT);

    // FOOD_LINES holds no cell kind, so this counts along with the rows, from CELL_NORMAL_FOOD to
    // five more at the sixth. The table must keep the order of the cell constants, or contrast
    // marks land beside the wrong texts.
    int kind = static_cast<int>(CELL_NORMAL_FOOD);
    for (const FoodLine& food : FOOD_LINES) {
        if (settings.contrastColours) {
            // The food's mark at twice its size on the board.
            drawContrastMark(kind, 80, food.y, 2);
        } else {
            setFillColor(food.colour);
            solidRect(80, food.y, 90, food.y + 10);
        }
        // The box is 20 high around a 10-high swatch, so both share a centre line: at y = 455 they
        // span 450-470 and 455-465.
        drawTextInRect(tr(food.text), Rect{100, food.y - 5, 600, food.y + 15}, TEXT_LEFT);
        ++kind;
    }

    columnButton(SLOT_BOTTOM, BACK_CAPTION).draw();
}

int HelpInterface::run() {
    runUntilBack(*this);
    return 0;
}

void HelpInterface::erase() { eraseScreen(); }

void HelpInterface::close() { closeScreen(); }

void CreditsInterface::paint() {
    playSound(SOUND_NEW_PAGE);
    erase();

    for (const PlacedText& line : CREDIT_LINES) {
        drawTextInRect(tr(line.text), line.rect, TEXT_CENTER);
    }

    columnButton(SLOT_BOTTOM, BACK_CAPTION).draw();
}

// The same loop as runUntilBack, at a slower pace.
int CreditsInterface::run() {
    paint();
    // Built with the same slot and caption as in paint, so that clicks are tested where the button
    // was drawn.
    const Button back = columnButton(SLOT_BOTTOM, BACK_CAPTION);
    // The second argument is the index of the button that Esc presses, here the only one.
    ButtonNav nav({0}, 0);
    for (;;) {
        nav.takeInput(pumpMouse());
        // The page stays on screen on return; openScreen erases it before repainting the menu.
        if (nav.isClicked(back)) return 0;
        flushBatch();
        waitPasses(10, UNTIL_INPUT);
    }
}

void CreditsInterface::erase() { eraseScreen(); }

void CreditsInterface::close() { closeScreen(); }
