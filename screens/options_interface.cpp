// The options screen: choose the difficulty level, flip the three rule switches and pick the colours.
#include "options_interface.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "../app/settings.h"
#include "../app/sounds.h"
#include "../platform/display_conf.h"
#include "../platform/sound.h"
#include "../platform/video.h"

namespace {

// Geometry shared by the rows.
constexpr int ARROW_SIZE = 50;
constexpr int ARROW_LAYERS = 3;
constexpr int LESS_LEFT = 350;
constexpr int MORE_LEFT = 500;
constexpr int VALUE_LEFT = 400;
constexpr int VALUE_SIZE = 100;
// What a change clears: the value label less a margin that spares the
// arrows' frames at x = 400 and x = 500.
constexpr int VALUE_CLEAR_LEFT = 405;
constexpr int VALUE_CLEAR_RIGHT = 495;

enum class Row { Difficulty, Master, WallHacker, Special, Colours };
constexpr Row ROWS[] = {Row::Difficulty, Row::Master, Row::WallHacker, Row::Special, Row::Colours};

// The value label: 100 high, but the last row's only 50, so that it stays
// inside the board; each row centred on y = 150, 250, ... 550.
int valueTop(Row row) {
    switch (row) {
    case Row::Difficulty: return 100;
    case Row::Master: return 200;
    case Row::WallHacker: return 300;
    case Row::Special: return 400;
    case Row::Colours: return 525;
    }
    return 100;
}

int valueHeight(Row row) { return row == Row::Colours ? ARROW_SIZE : VALUE_SIZE; }

int arrowTop(Row row) { return valueTop(row) + (valueHeight(row) - ARROW_SIZE) / 2; }

std::uint8_t& switchOf(Row row) {
    switch (row) {
    case Row::Master: return settings.isMaster;
    case Row::WallHacker: return settings.isWallHacker;
    default: return settings.showSpecial;
    }
}

// The shown text of a row, safe for any value the record may hold.
const std::wstring& valueText(Row row) {
    if (row == Row::Difficulty) {
        int level = settings.difficulty;
        if (level < 0) level = 0;
        if (level >= LEVEL_COUNT) level = LEVEL_COUNT - 1;
        return LEVEL_NAMES[level];
    }
    if (row == Row::Colours) return COLOURS_TEXT[settings.contrastColours ? 1 : 0];
    return SWITCH_TEXT[switchOf(row) != 0 ? 1 : 0];
}

// A hand-edited settings file can leave values the screen cannot show:
// bring them into range so that what is shown is what gets saved and what
// the arrows step from.
void normaliseOptions() {
    if (settings.difficulty < 0) settings.difficulty = 0;
    if (settings.difficulty >= LEVEL_COUNT) settings.difficulty = LEVEL_COUNT - 1;
    for (Row row : {Row::Master, Row::WallHacker, Row::Special}) {
        std::uint8_t& value = switchOf(row);
        if (value > 1) value = 1;
    }
}

void drawValue(Row row) { drawLabel(VALUE_SIZE, valueHeight(row), VALUE_LEFT, valueTop(row), valueText(row)); }

// The colours are kept in display.conf, written at once; when it cannot be
// written the choice holds for this run.
void rememberColourChoice() {
    std::string error;
    if (!rememberColours(displayConfPath(), settings.contrastColours, &error)) {
        std::fprintf(stderr, "%s\n", fill(tr("snake3: the colours are not kept for the next run: %s"), {error}).c_str());
    }
}

// Either arrow of a switch row flips it; the difficulty arrows step the
// level and wrap at both ends.
void change(Row row, bool less) {
    if (row == Row::Difficulty) {
        int level = settings.difficulty + (less ? -1 : 1);
        if (level < 0) level = LEVEL_COUNT - 1;
        if (level > LEVEL_COUNT - 1) level = 0;
        settings.difficulty = level;
    } else if (row == Row::Colours) {
        settings.contrastColours = !settings.contrastColours;
        rememberColourChoice();
    } else {
        std::uint8_t& value = switchOf(row);
        value ^= 1;
    }
}

void drawLabels(Row row) {
    switch (row) {
    case Row::Difficulty:
        drawLabel(300, 100, 0, 100, DIFFICULTY_LABEL);
        break;
    case Row::Master:
        drawLabel(300, 20, 0, 230, MASTER_LABEL);
        drawLabel(300, 20, 0, 250, MASTER_NOTE);
        break;
    case Row::WallHacker:
        drawLabel(300, 20, 0, 330, WALL_HACKER_LABEL);
        drawLabel(300, 20, 0, 350, WALL_HACKER_NOTE);
        break;
    case Row::Special:
        drawTextInRect(tr(SPECIAL_FOOD_LABEL), Rect{0, 400, 300, 500}, TEXT_CENTER);
        break;
    case Row::Colours:
        drawLabel(300, ARROW_SIZE, 0, valueTop(row), COLOURS_LABEL);
        break;
    }
}

void setArrow(Button& button, Row row, bool less) {
    button.set(ARROW_SIZE, ARROW_SIZE, ARROW_LAYERS, less ? LESS_LEFT : MORE_LEFT, arrowTop(row),
               less ? LESS_CAPTION : MORE_CAPTION);
}

}  // namespace

void OptionsInterface::paint() {
    playSound(SOUND_NEW_PAGE);
    normaliseOptions();
    erase();
    showSaveNotice();

    drawLabel(600, 50, 0, 50, GAME_TITLE);

    Button button;
    for (Row row : ROWS) {
        drawLabels(row);
        setArrow(button, row, true);
        button.draw();
        setArrow(button, row, false);
        button.draw();
        drawValue(row);
    }

    columnButton(SLOT_BOTTOM, BACK_CAPTION).draw();
}

int OptionsInterface::run() {
    paint();
    // "<" and ">" of each row, then BACK, which Esc presses.
    ButtonNav nav({0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5}, 10);
    Button button;
    for (;;) {
        nav.takeInput(pumpMouse());
        for (Row row : ROWS) {
            for (bool less : {true, false}) {
                setArrow(button, row, less);
                if (nav.isClicked(button)) {
                    change(row, less);
                    clearRect(VALUE_CLEAR_LEFT, valueTop(row), VALUE_CLEAR_RIGHT,
                              valueTop(row) + valueHeight(row));
                    drawValue(row);
                }
            }
        }
        button = columnButton(SLOT_BOTTOM, BACK_CAPTION);
        if (nav.isClicked(button)) return 0;
        flushBatch();
        waitPasses(1, UNTIL_INPUT);
    }
}

void OptionsInterface::erase() {
    clearRect(4, 4, 596, 596);
    clearRect(COLUMN_LEFT, SLOT_1, COLUMN_LEFT + BUTTON_WIDTH, 600);
    // A file that cannot be written keeps the values in memory and says so
    // (on stderr, and in the panel of this screen and the menu); one that
    // cannot be read leaves the rules loaded before.
    (void)settings.save(SaveOf::Options);
    (void)loadDifficulty();
}

void OptionsInterface::close() {
    Button back;
    back.set(BUTTON_WIDTH, BUTTON_HEIGHT, BUTTON_LAYERS, COLUMN_LEFT, SLOT_BOTTOM, L"");
    back.vanish();
    clearRect(4, 4, 596, 596);
    (void)settings.save(SaveOf::Options);
    (void)loadDifficulty();
}
