// The files shipped in RESOURCES: each level file reads as exactly its 28 rules and makes a playable game; each sound is a clean WAV.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/sounds.h"
#include "fixture.h"
#include "game/board.h"
#include "game/snake.h"
#include "platform/files.h"

namespace {

using fixture::GameTest;

const char* const LEVEL_FILE_NAMES[LEVEL_COUNT] = {"EASY", "NORMAL", "DIFFICULT", "INSANE"};

// Positions (from 0) of the chances among the 28 values of a level file;
// the loader reads them as fractions and every other value as an integer.
bool isChance(int position) {
    switch (position) {
        case 5: case 9: case 13: case 18: case 23: case 27: return true;
        default: return position >= 28;
    }
}

// How many numbers the loader finds in the file, each after a run of
// non-digits. A digit in the wording, or a fraction where an integer
// belongs (read as two numbers), makes more than 28.
int countValues(const fixture::fs::path& path) {
    std::FILE* f = std::fopen(path.string().c_str(), "r");
    if (!f) return -1;
    int found = 0;
    for (;; ++found) {
        double fraction = 0;
        long integer = 0;
        const int read = isChance(found) ? std::fscanf(f, "%*[^1234567890] %lf", &fraction)
                                         : std::fscanf(f, "%*[^1234567890] %ld", &integer);
        if (read != 1) break;
    }
    std::fclose(f);
    return found;
}

class ShippedLevel : public GameTest, public ::testing::WithParamInterface<int> {
protected:
    void loadLevel() {
        settings.difficulty = GetParam();
        ASSERT_TRUE(loadDifficulty());
    }
};

TEST_P(ShippedLevel, FileHoldsExactlyTwentyEightValues) {
    const auto path = dataFile(std::string("DIF_") + LEVEL_FILE_NAMES[GetParam()] + ".QZ3");
    EXPECT_EQ(countValues(path), 28) << "a digit in the wording or a misplaced fraction shifts the rules";
}

TEST_P(ShippedLevel, RulesAreWithinPlayableBounds) {
    loadLevel();
    const Settings& s = settings;
    // Foods keep the delay within 5 ... 50 ms; above 50 a slow food would
    // speed the snake up.
    EXPECT_GE(s.snakeDelay, 5u);
    EXPECT_LE(s.snakeDelay, 50u);
    EXPECT_GE(s.snakeLength, 2);
    EXPECT_LE(s.snakeLength, 30);

    EXPECT_EQ(s.normal.chance, 1.0) << "without a normal food no new food ever comes";
    EXPECT_GE(s.normal.count, 1);
    EXPECT_GE(s.normal.score, 1);

    struct Special {
        const char* name;
        const FoodParams& food;
    };
    const Special specials[] = {{"invincible", s.invincible}, {"poisoned", s.poisoned}, {"speeding", s.speeding},
                                {"slow", s.slow}, {"invisible", s.invisible}};
    double expectedPerNormalFood = 0;
    for (const Special& special : specials) {
        SCOPED_TRACE(special.name);
        EXPECT_GE(special.food.chance, 0.0);
        EXPECT_LE(special.food.chance, 1.0);
        // Placement works in whole percent: a chance below 0.01 never places.
        EXPECT_TRUE(special.food.chance == 0 || special.food.chance >= 0.01) << special.food.chance;
        EXPECT_GT(special.food.duration, 0u);
        EXPECT_LE(special.food.duration, 30000u);
        expectedPerNormalFood += special.food.chance;
    }
    // Uneaten specials stay until the next game: on average no more than one
    // may come with each normal food, or they crowd the board.
    EXPECT_LE(expectedPerNormalFood, 1.0);
    EXPECT_GE(s.poisoned.count, 1);
    EXPECT_GE(s.speeding.delayStep, 1);
    EXPECT_LT(static_cast<std::uint32_t>(s.speeding.delayStep), s.snakeDelay);
    EXPECT_GE(s.slow.delayStep, 1);
}

// The poison costs its count at once and a segment on every step while it
// lasts, and kills at two segments: a fresh snake of the level's length and
// speed must come through one poisoned food, with a segment to spare for a
// step that comes a little early against the effect's timer.
TEST_P(ShippedLevel, FreshSnakeSurvivesOnePoisonedFood) {
    loadLevel();
    resetBoard();
    Snake snake;
    snake.init();
    ASSERT_TRUE(snake.place());
    const int x = snake.head->x;
    const int y = snake.head->y;
    const int direction = x < 50 ? 1 : 5;  // towards the far wall
    board[x + directionDx(direction)][y] = CELL_POISONED_FOOD;
    snake.nextDirection = direction;

    bool ate = false;
    const std::uint32_t limit = settings.poisoned.duration + 20 * settings.snakeDelay;
    for (std::uint32_t ms = 0; ms < limit; ++ms) {
        headless::advance(1);
        const int result = snake.step();
        ASSERT_NE(result, STEP_DEAD) << "killed by the poison after " << ms << " ms";
        if (result == static_cast<int>(CELL_POISONED_FOOD)) ate = true;
        if (ate && snake.effect != EFFECT_POISONED) break;
    }
    ASSERT_TRUE(ate);
    EXPECT_EQ(snake.effect, EFFECT_NONE);
    EXPECT_GE(snake.length, 3);
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedLevel, ::testing::Range(0, LEVEL_COUNT),
                         [](const ::testing::TestParamInfo<int>& info) { return LEVEL_FILE_NAMES[info.param]; });

using ShippedData = GameTest;

TEST_F(ShippedData, LevelsGetFasterFromEasyToInsane) {
    std::uint32_t previous = 0;
    for (int level = 0; level < LEVEL_COUNT; ++level) {
        SCOPED_TRACE(LEVEL_FILE_NAMES[level]);
        settings.difficulty = level;
        ASSERT_TRUE(loadDifficulty());
        if (level > 0) {
            EXPECT_LT(settings.snakeDelay, previous);
        }
        previous = settings.snakeDelay;
    }
}

TEST_F(ShippedData, NewPlayerStartsOnNormalWithNoHighScore) {
    // The fixture has loaded the shipped settings file.
    EXPECT_EQ(settings.highScore, 0);
    EXPECT_EQ(settings.difficulty, 1);
    EXPECT_EQ(settings.isMaster, 0);
    EXPECT_EQ(settings.isWallHacker, 0);
    EXPECT_EQ(settings.showSpecial, 1);
}

std::uint32_t le16(const std::string& b, std::size_t at) {
    return static_cast<std::uint8_t>(b[at]) | static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 1])) << 8;
}

std::uint32_t le32(const std::string& b, std::size_t at) { return le16(b, at) | le16(b, at + 2) << 16; }

std::int16_t sampleAt(const std::string& b, std::size_t at) { return static_cast<std::int16_t>(le16(b, at)); }

TEST_F(ShippedData, EverySoundIsAShortCleanMonoPcmWave) {
    const std::wstring* const sounds[] = {&SOUND_LOAD,  &SOUND_QUIT,        &SOUND_CLICK,
                                          &SOUND_NEW_PAGE, &SOUND_START,   &SOUND_NORMAL_FOOD,
                                          &SOUND_SPECIAL_FOOD, &SOUND_DEAD, &SOUND_ERROR};
    for (const std::wstring* sound : sounds) {
        const std::string path = hostPath(*sound);
        SCOPED_TRACE(path);
        const std::string b = fixture::readFile(path);
        ASSERT_GE(b.size(), 44u) << "missing or truncated";
        ASSERT_EQ(b.compare(0, 4, "RIFF"), 0);
        ASSERT_EQ(b.compare(8, 4, "WAVE"), 0);
        EXPECT_EQ(le32(b, 4), b.size() - 8);

        std::size_t fmt = 0, data = 0, dataBytes = 0;
        for (std::size_t at = 12; at + 8 <= b.size();) {
            const std::size_t size = le32(b, at + 4);
            if (b.compare(at, 4, "fmt ") == 0) fmt = at + 8;
            if (b.compare(at, 4, "data") == 0) {
                data = at + 8;
                dataBytes = size;
            }
            at += 8 + size + (size & 1);
        }
        ASSERT_NE(fmt, 0u) << "no format chunk";
        ASSERT_NE(data, 0u) << "no data chunk";
        EXPECT_EQ(le16(b, fmt), 1u) << "not PCM";
        EXPECT_EQ(le16(b, fmt + 2), 1u) << "not mono";
        EXPECT_EQ(le32(b, fmt + 4), 22050u);
        EXPECT_EQ(le32(b, fmt + 8), 44100u) << "byte rate";
        EXPECT_EQ(le16(b, fmt + 12), 2u) << "block align";
        EXPECT_EQ(le16(b, fmt + 14), 16u);
        ASSERT_LE(data + dataBytes, b.size());
        ASSERT_EQ(dataBytes % 2, 0u);

        const std::size_t samples = dataBytes / 2;
        EXPECT_GE(samples, 22050u / 50) << "shorter than 20 ms";
        EXPECT_LE(samples, 22050u * 2) << "longer than 2 s";
        ASSERT_GT(samples, 0u);
        int peak = 0;
        for (std::size_t i = 0; i < samples; ++i) peak = std::max(peak, std::abs(int{sampleAt(b, data + 2 * i)}));
        EXPECT_GT(peak, 32767 / 10) << "barely audible";
        EXPECT_LT(peak, 32767 * 9 / 10) << "too loud or clipped";
        // Starting or stopping away from silence is heard as a click.
        EXPECT_LE(std::abs(int{sampleAt(b, data)}), 328);
        EXPECT_LE(std::abs(int{sampleAt(b, data + dataBytes - 2)}), 328);
    }
}

}  // namespace
