// Tests of the main menu's wandering title: its step every 50 passes and its return to the start.
#include <string>

#include "fixture.h"
#include "screens/main_interface.h"

namespace {

using fixture::win;

using MenuTest = fixture::GameTest;

// The title's 250 x 80 outline, as the player sees it, has its top-left
// corner at (left, top): its top and left edges dark grey there, black just
// outside.
bool titleAt(int left, int top) {
    auto shown = [](int x, int y) { return headless::shownPixel(win(x), win(y)); };
    return shown(left + 125, top) == COLOR_DARK_GREY && shown(left + 125, top - 1) == COLOR_BLACK &&
           shown(left, top + 40) == COLOR_DARK_GREY && shown(left - 1, top + 40) == COLOR_BLACK;
}

// The menu's passes are 1 ms apart from 1000 on: the title steps on every
// 50th pass along its curve, theta growing by 0.01 and r by 1 a step, at
// (150 + r cos theta, 250 + (120 - r) sin theta). A screen opened from the
// menu sends it back to the start of the curve.
TEST_F(MenuTest, TitleStepsEveryFiftyPassesAndStartsOverAfterAScreen) {
    struct Sample {
        std::uint32_t tick;
        int left, top;
        const char* what;
    };
    const Sample samples[] = {
        {1025, 150, 250, "at rest"},
        {1075, 150, 251, "one step"},
        {1125, 151, 252, "two steps"},
        {2025, 169, 269, "twenty steps"},
        {2105, 150, 250, "back from the help page: at rest"},
        {2150, 150, 251, "one step from the start again"},
    };
    bool seen[std::size(samples)] = {};
    for (std::size_t i = 0; i < std::size(samples); ++i) {
        const Sample& s = samples[i];
        headless::at(s.tick, [&seen, i, s] { seen[i] = titleAt(s.left, s.top); });
    }
    fixture::clickButton(2030, columnButton(SLOT_3, HELP_CAPTION));
    fixture::clickButton(2100, columnButton(SLOT_BOTTOM, BACK_CAPTION));
    headless::keyAt(2200, Key::Escape, true);

    MainInterface menu;
    EXPECT_EQ(menu.run(), 0);
    for (std::size_t i = 0; i < std::size(samples); ++i) {
        EXPECT_TRUE(seen[i]) << samples[i].what << ": expected at (" << samples[i].left << ", " << samples[i].top
                             << ")";
    }
}

}  // namespace
