// Fuzz target: the level loader reading any bytes as the current level's file, from memory and from the file.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/settings.h"
#include "scratch.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::enterScratchFolder();
    return 0;
}

namespace {
void checkFood(const FoodParams& food) {
    if (food.count < 0 || food.count > MAX_FOOD_COUNT || food.score < 0 || food.score > MAX_FOOD_SCORE ||
        food.duration > MAX_EFFECT_DURATION || std::isnan(food.chance) || food.chance < 0 || food.chance > 1) {
        std::abort();
    }
}

void checkDelayFood(const DelayFoodParams& food) {
    checkFood(food);
    if (food.delayStep < 0 || static_cast<std::uint32_t>(food.delayStep) > MAX_SNAKE_DELAY) std::abort();
}
}  // namespace

namespace {
// Every rule within the bounds the game is built for.
void checkRules() {
    if (settings.snakeDelay > MAX_SNAKE_DELAY || settings.snakeLength < 0 || settings.snakeLength > MAX_SNAKE_LENGTH) {
        std::abort();
    }
    checkFood(settings.normal);
    checkFood(settings.invincible);
    checkFood(settings.poisoned);
    checkDelayFood(settings.speeding);
    checkDelayFood(settings.slow);
    checkFood(settings.invisible);
}

bool sameRules(const Settings& a, const Settings& b) {
    auto food = [](const FoodParams& x, const FoodParams& y) {
        return x.count == y.count && x.score == y.score && x.duration == y.duration &&
               std::memcmp(&x.chance, &y.chance, sizeof x.chance) == 0;
    };
    return a.snakeDelay == b.snakeDelay && a.snakeLength == b.snakeLength && food(a.normal, b.normal) &&
           food(a.invincible, b.invincible) && food(a.poisoned, b.poisoned) && food(a.speeding, b.speeding) &&
           a.speeding.delayStep == b.speeding.delayStep && food(a.slow, b.slow) &&
           a.slow.delayStep == b.slow.delayStep && food(a.invisible, b.invisible);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    settings = Settings{};
    readDifficultyText(text);
    checkRules();
    // One input in sixteen also goes through the level file: the same rules.
    if (size % 16 == 0) {
        const Settings fromText = settings;
        fuzz::writeDataFile("DIF_EASY.QZ3", data, size);
        settings = Settings{};
        settings.difficulty = 0;
        if (!loadDifficulty()) std::abort();  // a regular file always loads
        if (!sameRules(settings, fromText)) std::abort();
    }
    return 0;
}
