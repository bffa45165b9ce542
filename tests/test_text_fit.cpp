// Every caption and text of the game fits the rectangle it is drawn in, in the game's font.
#include <string>
#include <vector>

#include "app/settings.h"
#include "fixture.h"
#include "game/game_interface.h"
#include "game/message_interface.h"
#include "platform/files.h"
#include "platform/text.h"
#include "screens/egg_interface.h"
#include "screens/help_interface.h"
#include "screens/main_interface.h"
#include "screens/options_interface.h"
#include "screens/system_screens.h"

namespace {

struct Placed {
    std::wstring text;
    int width;
    int height;
};

Placed placed(const PlacedText& line) {
    return {line.text, line.rect.right - line.rect.left, line.rect.bottom - line.rect.top};
}

// Each text the screens draw, taken from the screens themselves, with the
// width and height of its rectangle (for the option values, the 90-pixel
// area that is cleared before a value is redrawn).
std::vector<Placed> everyText() {
    std::vector<Placed> texts;
    // Column buttons.
    for (const std::wstring* caption : {&START_CAPTION, &OPTIONS_CAPTION, &HELP_CAPTION, &CREDITS_CAPTION,
                                        &QUIT_CAPTION, &BACK_CAPTION, &PAUSE_CAPTION, &BACK_TO_MENU_CAPTION,
                                        &PLAY_AGAIN_CAPTION}) {
        texts.push_back({*caption, BUTTON_WIDTH, BUTTON_HEIGHT});
    }
    // Menu title, farewell, error screen, game over.
    texts.push_back({GAME_TITLE, 250, 80});
    for (const std::wstring* line : {&FAREWELL_THANKS, &FAREWELL_GOODBYE}) {
        texts.push_back({*line, BOARD_TEXT_RECT.right - BOARD_TEXT_RECT.left,
                         BOARD_TEXT_RECT.bottom - BOARD_TEXT_RECT.top});
    }
    for (const PlacedText& line : ERROR_LINES) texts.push_back(placed(line));
    texts.push_back(placed(GAME_OVER_LINE));
    // Status panel: labels, the widest values, the legend, the save notice.
    texts.push_back({SCORE_LABEL_TEXT, 80, 30});
    texts.push_back({HIGH_SCORE_LABEL_TEXT, 80, 30});
    texts.push_back({TIME_LEFT_LABEL_TEXT, 100, 25});
    texts.push_back({NO_EFFECT_TEXT, 100, 25});
    texts.push_back({L"99999 ms", 100, 25});
    texts.push_back({L"9999", 40, 30});
    for (const LegendRow& row : LEGEND) {
        texts.push_back({row.name, row.text.right - row.text.left, row.text.bottom - row.text.top});
    }
    texts.push_back({SAVE_FAILED_TEXT, SAVE_NOTICE_RECT.right - SAVE_NOTICE_RECT.left,
                     SAVE_NOTICE_RECT.bottom - SAVE_NOTICE_RECT.top});
    // Options.
    texts.push_back({DIFFICULTY_LABEL, 300, 100});
    texts.push_back({SPECIAL_FOOD_LABEL, 300, 100});
    for (const std::wstring* label : {&MASTER_LABEL, &MASTER_NOTE, &WALL_HACKER_LABEL, &WALL_HACKER_NOTE}) {
        texts.push_back({*label, 300, 20});
    }
    for (const std::wstring& value : LEVEL_NAMES) texts.push_back({value, 90, 100});
    for (const std::wstring& value : SWITCH_TEXT) texts.push_back({value, 90, 100});
    texts.push_back({COLOURS_LABEL, 300, 50});
    for (const std::wstring& value : COLOURS_TEXT) texts.push_back({value, 90, 50});
    texts.push_back({LESS_CAPTION, 50, 50});
    texts.push_back({MORE_CAPTION, 50, 50});
    // Help, credits and the version page.
    for (const PlacedText& line : {HELP_THANKS, KEY_INFORMATION, FOOD_INFORMATION, FOOD_COUNT}) {
        texts.push_back(placed(line));
    }
    for (const PlacedText& line : KEY_LINES) texts.push_back(placed(line));
    for (const KeyCap& key : KEY_CAPS) texts.push_back({key.caption, KEY_CAP_SIZE, KEY_CAP_SIZE});
    for (const FoodLine& food : FOOD_LINES) texts.push_back({food.text, 500, 20});
    for (const PlacedText& line : CREDIT_LINES) texts.push_back(placed(line));
    for (const PlacedText& line : VERSION_LINES) texts.push_back(placed(line));
    return texts;
}

TEST(TextFit, EveryTextFitsItsRectangle) {
    std::string error;
    ASSERT_TRUE(openFont(&error)) << error;
    for (const Placed& p : everyText()) {
        const TextMask& mask = renderText(p.text);
        EXPECT_GT(mask.width, 0) << toUtf8(p.text);
        EXPECT_LE(mask.width, p.width) << toUtf8(p.text);
        EXPECT_LE(mask.height, p.height) << toUtf8(p.text);
    }
}

}  // namespace
