// Every caption and text of the game fits where it is drawn, in every language: inside its rectangle and its button, clear of every other.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/settings.h"
#include "fixture.h"
#include "game/game_interface.h"
#include "game/message_interface.h"
#include "game/replay_watch.h"
#include "platform/files.h"
#include "platform/text.h"
#include "platform/translate.h"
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
                                        &PLAY_AGAIN_CAPTION, &WATCH_REPLAY_CAPTION, &BEST_GAME_CAPTION,
                                        &FAST_FORWARD_CAPTION, &NORMAL_SPEED_CAPTION}) {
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
    texts.push_back({REPLAY_MARK_TEXT, 100, 30});
    texts.push_back({FAST_REPLAY_MARK_TEXT, 100, 30});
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

std::string languageName(const testing::TestParamInfo<std::string>& info) { return info.param; }

// The tests of one language, shown in it.
class TextFit : public fixture::GameTest, public testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        fixture::GameTest::SetUp();
        ASSERT_TRUE(setLanguage(GetParam()));
    }
    void TearDown() override {
        fixture::onText = nullptr;
        fixture::onRoundRect = nullptr;
        setLanguage("en");
        fixture::GameTest::TearDown();
    }
};

TEST_P(TextFit, EveryTextFitsItsRectangle) {
    for (const Placed& p : everyText()) {
        const std::wstring& shown = tr(p.text);
        const TextMask& mask = renderText(shown);
        EXPECT_GT(mask.width, 0) << toUtf8(shown);
        EXPECT_LE(mask.width, p.width) << toUtf8(shown);
        EXPECT_LE(mask.height, p.height) << toUtf8(shown);
    }
}

// Where a drawn text's ink is: the pixels its glyphs cover, placed as
// drawTextInRect places them (right and bottom excluded).
struct Ink {
    std::wstring text;
    Rect rect;  // where it was drawn
    Rect box;   // its ink; empty for a blank text
};

Ink inkOf(const std::wstring& text, const Rect& rect, int format) {
    const TextMask& mask = renderText(text);
    int x = rect.left;
    if (format == TEXT_CENTER) x = rect.left + (rect.right - rect.left - mask.width) / 2;
    if (format == TEXT_RIGHT) x = rect.right - mask.width;
    const int y = rect.top + (rect.bottom - rect.top - mask.height) / 2;
    Rect box{mask.width, mask.height, -1, -1};
    for (int j = 0; j < mask.height; ++j) {
        for (int i = 0; i < mask.width; ++i) {
            if (!mask.bits[static_cast<size_t>(j) * mask.width + i]) continue;
            box = {std::min(box.left, i), std::min(box.top, j), std::max(box.right, i + 1), std::max(box.bottom, j + 1)};
        }
    }
    if (box.right < 0) return {text, rect, Rect{}};
    return {text, rect, Rect{x + box.left, y + box.top, x + box.right, y + box.bottom}};
}

bool meet(const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// What a screen draws: its texts' ink and its outlines (each as the
// rectangle its outline runs along, right and bottom included).
struct Drawn {
    std::vector<Ink> texts;
    std::vector<Rect> outlines;
};

Drawn drawnBy(const std::function<void()>& paint) {
    Drawn drawn;
    fixture::onText = [&drawn](const std::wstring& text, const Rect& rect, int format) {
        Ink ink = inkOf(text, rect, format);
        if (ink.box.right > ink.box.left) drawn.texts.push_back(ink);
    };
    fixture::onRoundRect = [&drawn](const Rect& r) { drawn.outlines.push_back(r); };
    paint();
    fixture::onText = nullptr;
    fixture::onRoundRect = nullptr;
    return drawn;
}

// Each text inside the rectangle it was drawn in, inside the outlines
// around it and off those beside it, and clear of every other text.
void expectClear(const std::string& screen, const Drawn& drawn, bool textsOverlap = false) {
    for (std::size_t i = 0; i < drawn.texts.size(); ++i) {
        const Ink& a = drawn.texts[i];
        const std::string what = screen + ": " + toUtf8(a.text);
        const Rect& r = a.rect;
        EXPECT_TRUE(a.box.left >= r.left && a.box.right <= r.right && a.box.top >= r.top && a.box.bottom <= r.bottom)
            << what << " spills out of its rectangle";
        for (const Rect& o : drawn.outlines) {
            const bool inside = a.box.left > o.left && a.box.right <= o.right && a.box.top > o.top && a.box.bottom <= o.bottom;
            const bool outside = !meet(a.box, Rect{o.left, o.top, o.right + 1, o.bottom + 1});
            EXPECT_TRUE(inside || outside) << what << " crosses the outline at (" << o.left << ", " << o.top << ")";
        }
        for (std::size_t j = i + 1; j < drawn.texts.size() && !textsOverlap; ++j) {
            const Ink& b = drawn.texts[j];
            // A text drawn again in its place is the same text.
            if (a.text == b.text && a.rect.left == b.rect.left && a.rect.top == b.rect.top) continue;
            EXPECT_FALSE(meet(a.box, b.box)) << what << " overlaps " << toUtf8(b.text);
        }
    }
}

TEST_P(TextFit, EveryScreenKeepsItsTextsInPlace) {
    expectClear("menu", drawnBy([] {
        MainInterface menu;
        menu.paint();
        settings.saveFailed = true;
        showSaveNotice();
    }));
    for (int variant = 0; variant < LEVEL_COUNT; ++variant) {
        expectClear("options", drawnBy([variant] {
            settings.difficulty = variant;
            settings.isMaster = settings.isWallHacker = settings.showSpecial = variant % 2;
            settings.contrastColours = variant % 2 == 1;
            OptionsInterface options;
            options.paint();
        }));
    }
    expectClear("help", drawnBy([] { HelpInterface().paint(); }));
    expectClear("credits", drawnBy([] { CreditsInterface().paint(); }));
    expectClear("version", drawnBy([] { EggInterface().paint(); }));
    expectClear("game", drawnBy([] {
        GameInterface game;
        game.paint();
        MessageInterface panel;
        panel.run();
    }));
    {
        // The legend replaces the lower part of the panel.
        MessageInterface panel;
        panel.run();
        expectClear("pause", drawnBy([&panel] {
            panel.paint();
            PauseInterface().paint();
        }));
    }
    expectClear("game over", drawnBy([] {
        MessageInterface panel;
        panel.run();
        OverInterface().paint();
    }));
    expectClear("error", drawnBy([] { ErrorInterface().paint(); }));
    // The farewell's two lines come one after the other in one place.
    expectClear("farewell", drawnBy([] { Interface().close(); }), true);
}

INSTANTIATE_TEST_SUITE_P(Languages, TextFit, testing::ValuesIn(shippedLanguages()), languageName);

}  // namespace
