// Fuzz target: the difficulty loader reading any bytes as the current level's file.
#include <cmath>
#include <cstdlib>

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

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::writeDataFile("DIF_EASY.QZ3", data, size);
    settings = Settings{};
    settings.difficulty = 0;
    if (!loadDifficulty()) std::abort();  // a regular file always loads
    // Every rule within the bounds the game is built for.
    if (settings.snakeDelay > MAX_SNAKE_DELAY || settings.snakeLength < 0 || settings.snakeLength > MAX_SNAKE_LENGTH) {
        std::abort();
    }
    checkFood(settings.normal);
    checkFood(settings.invincible);
    checkFood(settings.poisoned);
    checkDelayFood(settings.speeding);
    checkDelayFood(settings.slow);
    checkFood(settings.invisible);
    return 0;
}
