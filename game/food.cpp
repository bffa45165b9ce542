// The six food kinds: placement, drawing and their effects on the snake.
#include "food.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "../app/screen.h"
#include "../app/sounds.h"
#include "../platform/sound.h"
#include "board.h"
#include "food_look.h"
#include "random.h"
#include "snake.h"

namespace {
// A value above 2147483647 is held at that limit instead of turning negative as an int.
int toInt(std::uint32_t value) {
    return static_cast<int>(std::min<std::uint32_t>(value, std::numeric_limits<std::int32_t>::max()));
}

// The delay after a change, kept within int while it is compared with the
// floor and the ceiling.
int movedDelay(int delay, std::int64_t change) {
    // The 64-bit change makes the sum 64-bit too, so a delay near either end of int cannot
    // overflow before the clamp.
    return static_cast<int>(std::clamp<std::int64_t>(delay + change, std::numeric_limits<std::int32_t>::min(),
                                                      std::numeric_limits<std::int32_t>::max()));
}
}  // namespace

Color foodColor(int kind) {
    if (settings.contrastColours) return contrastMark(kind).colour;
    switch (kind) {
    case CELL_NORMAL_FOOD: return COLOR_WHITE;
    case CELL_INVINCIBLE_FOOD: return COLOR_LIGHT_RED;
    case CELL_POISONED_FOOD: return COLOR_LIGHT_MAGENTA;
    case CELL_SPEEDING_FOOD: return COLOR_LIGHT_GREEN;
    case CELL_SLOW_FOOD: return COLOR_YELLOW;
    case CELL_INVISIBLE_FOOD: return COLOR_DARK_GREY;
    default: return COLOR_BLACK;
    }
}

// init() must run before place(): until then chance is 0, and a chance of 0 never places anything.
std::unique_ptr<Food> makeFood(int kind) {
    switch (kind) {
    case CELL_NORMAL_FOOD: return std::make_unique<NormalFood>();
    case CELL_INVINCIBLE_FOOD: return std::make_unique<InvincibleFood>();
    case CELL_POISONED_FOOD: return std::make_unique<PoisonedFood>();
    case CELL_SPEEDING_FOOD: return std::make_unique<SpeedingFood>();
    case CELL_SLOW_FOOD: return std::make_unique<SlowFood>();
    case CELL_INVISIBLE_FOOD: return std::make_unique<InvisibleFood>();
    default: return nullptr;
    }
}

Food::Food(int foodKind) : kind(foodKind) {
    cellCode = static_cast<std::int32_t>(CELL_SNAKE);
}

void Food::copyParams(const FoodParams& params) {
    count = params.count;
    score = params.score;
    duration = toInt(params.duration);
    chance = params.chance;
}

void Food::draw() {
    // Both looks cover the same square, 4 ... 8 across for x = 1, so erase() removes either one.
    if (settings.contrastColours) {
        drawContrastMark(kind, 6 * x - 2, 6 * y - 2, 1);
    } else {
        fillCell(x, y, foodColor(kind));
    }
}

// One reading of the effect decides the outcome: an invincible snake gets twice the score and no
// new effect, and the false makes the speeding and slow foods return before they touch the delay.
bool Food::growAndAffect(Snake& snake, int effect) {
    playSound(SOUND_SPECIAL_FOOD);
    snake.grow(count);
    const int seen = snake.effect;
    if (seen == EFFECT_INVINCIBLE) {
        snake.addScore(2 * static_cast<std::int64_t>(score));
        return false;
    }
    snake.addScore(score);
    snake.setOrExtendEffect(effect, duration, seen);
    return true;
}

void Food::erase() {
    fillCell(x, y, COLOR_BLACK);
}

bool Food::place() {
    const int r = gameRandom();
    // The roll is 1 ... 100 and must not exceed chance * 100: a chance of 0.25 passes on 1 ... 25,
    // a chance of 1 on every roll. A failed roll has used one gameRandom() call; adding or
    // reordering calls changes the game a seed gives.
    if (chance * 100 < static_cast<double>(r % 100 + 1)) {
        return false;
    }
    // With no empty cell in range the attempt fails before x, y or the board changes, and
    // spawnFood() then draws nothing.
    const auto cell = randomEmptyCell(FIELD_LAST - 1);
    if (!cell) {
        return false;
    }
    x = cell->x;
    y = cell->y;
    board[x][y] = static_cast<std::uint32_t>(kind);
    return true;
}

// Normal food: growth and score, doubled while invincible.

NormalFood::NormalFood() : Food(CELL_NORMAL_FOOD) {}

void NormalFood::init() {
    copyParams(settings.normal);
}

int NormalFood::eaten(Snake& snake) {
    playSound(SOUND_NORMAL_FOOD);
    snake.grow(count);
    snake.addScore(score);
    if (snake.effect == EFFECT_INVINCIBLE) {
        snake.addScore(score);
    }
    return 0;
}

// Invincible food: walls are passed, poison shielded, scores doubled.

InvincibleFood::InvincibleFood() : Food(CELL_INVINCIBLE_FOOD) {}

void InvincibleFood::init() {
    copyParams(settings.invincible);
}

int InvincibleFood::eaten(Snake& snake) {
    playSound(SOUND_SPECIAL_FOOD);
    snake.grow(count);
    // Read before the new effect is set, so the food that starts invincibility scores once and one
    // eaten during it scores twice.
    const int seen = snake.effect;
    snake.addScore(score);
    if (seen == EFFECT_INVINCIBLE) {
        snake.addScore(score);
    }
    snake.setOrExtendEffect(EFFECT_INVINCIBLE, duration, seen);
    return 0;
}

// Poisoned food: segments off now and one more on every step it lasts.

PoisonedFood::PoisonedFood() : Food(CELL_POISONED_FOOD) {}

void PoisonedFood::init() {
    copyParams(settings.poisoned);
}

int PoisonedFood::eaten(Snake& snake) {
    playSound(SOUND_SPECIAL_FOOD);
    // The shield is checked before the shrinking and scoring, so an invincible snake gets the
    // sound and nothing else.
    if (snake.effect == EFFECT_INVINCIBLE) {
        return 0;
    }
    for (int i = 0; i < count; ++i) {
        // With a count of 5 and -1 from the third call, the last two calls are not made; the score
        // and the poison still follow.
        if (snake.shrink() == -1) {
            break;
        }
    }
    snake.addScore(score);
    snake.setOrExtendEffect(EFFECT_POISONED, duration, snake.effect);
    return 1;
}

// Speeding food: the delay drops for good, floored at 5 ms with a bonus.

SpeedingFood::SpeedingFood() : Food(CELL_SPEEDING_FOOD) {}

void SpeedingFood::init() {
    copyParams(settings.speeding);
    delayStep = settings.speeding.delayStep;
}

int SpeedingFood::eaten(Snake& snake) {
    if (!growAndAffect(snake, EFFECT_SPEEDING)) {
        return 0;
    }
    snake.delay = movedDelay(snake.delay, -static_cast<std::int64_t>(delayStep));
    // Only a delay pushed below the floor earns the bonus: 7 ms less a step of 3 gives 4, which
    // becomes 5 and adds three scores to the one from growAndAffect(). Landing exactly on 5 earns
    // nothing extra.
    if (snake.delay < MIN_FOOD_DELAY) {
        snake.delay = MIN_FOOD_DELAY;
        snake.addScore(3 * static_cast<std::int64_t>(score));
    }
    return 1;
}

// Slow food: the delay rises for good, capped at 50 ms with a bonus.

SlowFood::SlowFood() : Food(CELL_SLOW_FOOD) {}

void SlowFood::init() {
    copyParams(settings.slow);
    delayStep = settings.slow.delayStep;
}

int SlowFood::eaten(Snake& snake) {
    if (!growAndAffect(snake, EFFECT_SLOW)) {
        return 0;
    }
    snake.delay = movedDelay(snake.delay, delayStep);
    // 48 ms plus a step of 4 gives 52, which becomes 50 and brings two more scores; exactly 50
    // brings none.
    if (snake.delay > MAX_FOOD_DELAY) {
        snake.delay = MAX_FOOD_DELAY;
        snake.addScore(2 * static_cast<std::int64_t>(score));
    }
    return 1;
}

// Invisible food: the new cells are painted black while it lasts.

InvisibleFood::InvisibleFood() : Food(CELL_INVISIBLE_FOOD) {}

void InvisibleFood::init() {
    copyParams(settings.invisible);
}

int InvisibleFood::eaten(Snake& snake) { return growAndAffect(snake, EFFECT_INVISIBLE) ? 1 : 0; }
