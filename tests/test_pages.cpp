// Tests of the help, credits and version pages: opening, leaving by BACK only, what they show.
#include <gtest/gtest.h>

#include <cstdint>
#include <cwchar>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/settings.h"
#include "app/sounds.h"
#include "platform/files.h"
#include "platform/headless/headless.h"
#include "platform/text.h"
#include "platform/video.h"
#include "screens/egg_interface.h"
#include "screens/help_interface.h"
#include "screens/main_interface.h"
#include "tests/fixture.h"

namespace {

constexpr int ORIGIN = 10;
constexpr int BACK_X = 624 + 75 + ORIGIN;
constexpr int BACK_Y = 554 + 17 + ORIGIN;

// What the player sees at a drawing coordinate.
Color pixel(int x, int y) { return headless::shownPixel(x + ORIGIN, y + ORIGIN); }


using PagesTest = fixture::GameTest;

struct Page {
    const char* name;
    std::function<std::unique_ptr<Interface>()> make;
};

void PrintTo(const Page& page, std::ostream* out) { *out << page.name; }

class EveryPageTest : public PagesTest, public ::testing::WithParamInterface<Page> {};

// Keys are not read on these pages: only BACK leaves, with its click sound,
// and the menu's erase then clears the board interior and the button column
// but not the frame or the status panel.
TEST_P(EveryPageTest, OnlyBackLeavesAndEraseSparesFrameAndPanel) {
    setFillColor(0xFFFFFF);
    solidRect(700, 100, 700, 100);  // inside the status panel
    solidRect(601, 300, 601, 300);  // on the board frame
    headless::keyAt(1020, Key::Escape, true);
    headless::keyAt(1020, Key::P, true);
    headless::keyAt(1020, Key::W, true);
    headless::clickAt(1300, 300 + ORIGIN, 300 + ORIGIN);  // not on BACK
    headless::clickAt(1500, BACK_X, BACK_Y);

    std::unique_ptr<Interface> page = GetParam().make();
    EXPECT_EQ(page->run(), 0);
    EXPECT_GE(headless::now(), 1500u);
    const std::vector<headless::SoundEvent>& played = headless::sounds();
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[0].path, hostPath(SOUND_NEW_PAGE));
    EXPECT_EQ(played[1].path, hostPath(SOUND_CLICK));

    page->erase();
    for (int y = 4; y <= 596; y += 4)
        for (int x = 4; x <= 596; x += 4) ASSERT_EQ(pixel(x, y), 0u) << x << "," << y;
    for (int y = 274; y <= 600; y += 2)
        for (int x = 624; x <= 774; x += 2) ASSERT_EQ(pixel(x, y), 0u) << x << "," << y;
    EXPECT_EQ(pixel(700, 100), 0xFFFFFFu);
    EXPECT_EQ(pixel(601, 300), 0xFFFFFFu);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, EveryPageTest,
    ::testing::Values(Page{"Help", [] { return std::unique_ptr<Interface>(new HelpInterface); }},
                      Page{"Credits", [] { return std::unique_ptr<Interface>(new CreditsInterface); }},
                      Page{"Version", [] { return std::unique_ptr<Interface>(new EggInterface); }}),
    [](const ::testing::TestParamInfo<Page>& info) { return std::string(info.param.name); });

struct Line {
    std::wstring text;
    Rect rect;
    int format;
};

void expectLines(const std::vector<Line>& lines) {
    for (const Line& line : lines) {
        EXPECT_TRUE(fixture::shows(line.text, line.rect, line.format)) << std::string(line.text.begin(), line.text.end());
    }
}

TEST_F(PagesTest, HelpShowsKeyCapsWithStraightKeysFramedThriceAndDiagonalsOnce) {
    HelpInterface help;
    help.paint();

    struct Cap {
        const wchar_t* caption;
        int layers, left, top;
    };
    const Cap caps[] = {{L"Q", 1, 100, 250}, {L"W", 3, 135, 250},   {L"E", 1, 170, 250}, {L"A", 3, 100, 285},
                        {L"D", 3, 170, 285}, {L"S/X", 3, 135, 320}, {L"Z", 1, 100, 320}, {L"C", 1, 170, 320}};
    for (const Cap& cap : caps) {
        SCOPED_TRACE(std::string(cap.caption, cap.caption + std::wcslen(cap.caption)));
        const int midX = cap.left + 15;
        const int midY = cap.top + 15;
        // Going inwards from the top, bottom and left edges: one grey pixel
        // per layer, then the black inside.
        for (int i = 0; i < 4; ++i) {
            const Color want = i < cap.layers ? 0x555555u : 0u;
            EXPECT_EQ(pixel(midX, cap.top + i), want) << "top, layer " << i;
            EXPECT_EQ(pixel(midX, cap.top + 30 - i), want) << "bottom, layer " << i;
            if (i < cap.layers) {
                EXPECT_EQ(pixel(cap.left + i, midY), want) << "left, layer " << i;
            }
        }
        EXPECT_TRUE(fixture::shows(cap.caption, Rect{cap.left, cap.top, cap.left + 30, cap.top + 30}));
    }
    // The centre of the grid stays empty.
    for (int y = 285; y <= 315; ++y)
        for (int x = 135; x <= 165; ++x) ASSERT_EQ(pixel(x, y), 0u) << x << "," << y;
}

TEST_F(PagesTest, HelpShowsEachFoodInItsBoardColour) {
    HelpInterface help;
    help.paint();

    struct Food {
        int y;
        Color colour;
        const wchar_t* text;
    };
    const Food foods[] = {
        {455, 0xFFFFFF, L"Normal: Basic food."},
        {475, 0x5555FF, L"Invincible: Immune to any effect, even the wall, gaining extra scores."},
        {495, 0xFF55FF, L"Poisonous: DANGEROUS, causing continuous damage! (You may die.)"},
        {515, 0x55FF55, L"Speeding: Faster and faster! (Get extra scores at maximum speed.)"},
        {535, 0x55FFFF, L"Slow: No need to hurry. (Get extra scores at lowest speed.)"},
        {555, 0x555555, L"Invisible: ... Become invisible for a while."},
    };
    for (const Food& food : foods) {
        SCOPED_TRACE(food.y);
        // The whole swatch (80, y)-(90, y + 10), edges included, and nothing
        // around it.
        for (int y = food.y; y <= food.y + 10; ++y)
            for (int x = 80; x <= 90; ++x) ASSERT_EQ(pixel(x, y), food.colour) << x << "," << y;
        EXPECT_EQ(pixel(79, food.y + 5), 0u);
        EXPECT_EQ(pixel(91, food.y + 5), 0u);
        EXPECT_EQ(pixel(85, food.y - 1), 0u);
        EXPECT_EQ(pixel(85, food.y + 11), 0u);
        EXPECT_TRUE(fixture::shows(food.text, Rect{100, food.y - 5, 600, food.y + 15}, TEXT_LEFT));
    }
}

TEST_F(PagesTest, PagesShowTheirTextsLetterForLetter) {
    {
        SCOPED_TRACE("help");
        HelpInterface help;
        help.paint();
        expectLines({
            {L"------ ORLO'S SNAKE 3 ------", {0, 50, 600, 100}, TEXT_CENTER},
            {L"THANK YOU FOR PLAYING THIS GAME !", {0, 100, 600, 150}, TEXT_CENTER},
            {L"- KEY INFORMATION -", {0, 200, 600, 225}, TEXT_CENTER},
            {L"you can then move in all 8 directions !", {250, 320, 550, 350}, TEXT_CENTER},
            {L"There are 6 kinds of foods in this game.", {0, 425, 600, 450}, TEXT_CENTER},
            {L"BACK", {624, 554, 774, 589}, TEXT_CENTER},
        });
    }
    {
        SCOPED_TRACE("credits");
        CreditsInterface credits;
        credits.paint();
        expectLines({
            {L"Thank you for playing this game !", {0, 100, 600, 150}, TEXT_CENTER},
            {L"- DESIGNERS -", {0, 300, 600, 325}, TEXT_CENTER},
            {L"Temi", {0, 350, 600, 375}, TEXT_CENTER},
            {L"Orlo", {0, 450, 600, 475}, TEXT_CENTER},
        });
    }
    {
        SCOPED_TRACE("version");
        EggInterface egg;
        egg.paint();
        expectLines({
            {L"VERSION 3.2", {0, 150, 600, 200}, TEXT_CENTER},
            {L"Sounds comes from the game MARBLEWAY.", {0, 250, 600, 300}, TEXT_CENTER},
            {L"Now use Unicode.", {0, 400, 600, 450}, TEXT_CENTER},
            {L"Orlo", {400, 500, 600, 525}, TEXT_CENTER},
            {L"2021.9.14", {400, 525, 600, 550}, TEXT_CENTER},
        });
    }
}

// A left release that hit nothing stays the last mouse message; when the
// wandering title comes under it, the title takes it as its click and the
// version page opens, once.
TEST_F(PagesTest, LeftoverClickOpensVersionPageWhenTheTitleMovesUnderIt) {
    // Just below the title at rest ((150, 250)-(400, 330)); its first steps
    // take it down over this point.
    headless::clickAt(1010, 300 + ORIGIN, 331 + ORIGIN);
    bool versionShown = false;
    headless::at(1500, [&] { versionShown = fixture::shows(L"VERSION 3.2", Rect{0, 150, 600, 200}); });
    headless::clickAt(1600, BACK_X, BACK_Y);
    headless::keyAt(1700, Key::Escape, true);

    MainInterface menu;
    EXPECT_EQ(menu.run(), 0);
    EXPECT_TRUE(versionShown);
    std::vector<std::string> played;
    std::uint32_t pageTick = 0;
    for (const headless::SoundEvent& e : headless::sounds()) {
        played.push_back(e.path);
        if (e.path == hostPath(SOUND_NEW_PAGE)) pageTick = e.tick;
    }
    EXPECT_EQ(played, (std::vector<std::string>{hostPath(SOUND_CLICK), hostPath(SOUND_NEW_PAGE), hostPath(SOUND_CLICK)}));
    EXPECT_GT(pageTick, 1020u);  // not on the pass that took the release
}

}  // namespace
