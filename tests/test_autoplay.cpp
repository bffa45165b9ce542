// A short autoplay soak: the bot plays every level with every switch combination, checking the board after each step.
#include "fixture.h"
#include "soak/autoplay.h"

namespace {

class AutoplayTest : public fixture::GameTest {};

TEST_F(AutoplayTest, EveryLevelAndSwitchCombinationKeepsTheBoardSound) {
    SoakOptions options;
    options.games = 96;
    options.maxSteps = 3000;
    std::string failure;
    const SoakFigures figures = runSoak(options, [&](const std::string& what) { failure = what; });
    EXPECT_EQ(failure, "");
    EXPECT_EQ(figures.games(), 96);
    // The bot really plays: on every level it eats and survives a while.
    for (const LevelFigures& level : figures.levels) {
        EXPECT_EQ(level.games, 24);
        EXPECT_GT(level.score, 0);
        EXPECT_GT(level.steps, 24 * 50);
    }
    std::printf("%s", figures.describe().c_str());
}

}  // namespace
