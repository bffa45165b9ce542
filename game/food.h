// The six food kinds: placement by chance and what each does to the snake.
#pragma once

#include <cstdint>
#include <memory>

#include "../app/settings.h"
#include "../platform/video.h"
#include "element.h"

class Snake;

// A food lives only while it is placed or eaten; on the board it is just
// its kind's code.
class Food : public Element {
public:
    int kind = 0;  // the cell code, 10 ... 15
    int count = 0;
    int score = 0;
    int duration = 0;  // ms
    double chance = 0;
    int x = 0;
    int y = 0;

    explicit Food(int foodKind);
    ~Food() override = default;

    // Paints the food's cell in its kind's colour (with the contrast
    // colours, its kind's mark).
    void draw() override;
    void erase() override;
    // One placement attempt: one gameRandom() for the chance, then an empty cell
    // in 1 ... 98. True when the food's code was written into the board.
    virtual bool place();
    // Acts on the snake; 1 when an effect was given, 0 otherwise.
    virtual int eaten(Snake& snake) = 0;

protected:
    void copyParams(const FoodParams& params);
    // What the speeding, slow and invisible foods share: the eating sound,
    // the growth, then either the doubled score of an invincible snake
    // (false) or the score change and the effect, set or extended (true).
    bool growAndAffect(Snake& snake, int effect);
};

class NormalFood : public Food {
public:
    NormalFood();
    ~NormalFood() override = default;
    void init() override;
    int eaten(Snake& snake) override;
};

class InvincibleFood : public Food {
public:
    InvincibleFood();
    ~InvincibleFood() override = default;
    void init() override;
    int eaten(Snake& snake) override;
};

class PoisonedFood : public Food {
public:
    PoisonedFood();
    ~PoisonedFood() override = default;
    void init() override;
    int eaten(Snake& snake) override;
};

class SpeedingFood : public Food {
public:
    int delayStep = 0;  // ms taken off the snake's delay
    SpeedingFood();
    ~SpeedingFood() override = default;
    void init() override;
    int eaten(Snake& snake) override;
};

class SlowFood : public Food {
public:
    int delayStep = 0;  // ms added to the snake's delay
    SlowFood();
    ~SlowFood() override = default;
    void init() override;
    int eaten(Snake& snake) override;
};

class InvisibleFood : public Food {
public:
    InvisibleFood();
    ~InvisibleFood() override = default;
    void init() override;
    int eaten(Snake& snake) override;
};

// The delay range the speeding and slow foods keep the snake in.
constexpr int MIN_FOOD_DELAY = 5;
constexpr int MAX_FOOD_DELAY = 50;

// The food of a cell code 10 ... 15 (null for any other code), not yet
// initialised.
std::unique_ptr<Food> makeFood(int kind);
// The colour of a food kind on the board, in the colours chosen.
Color foodColor(int kind);
