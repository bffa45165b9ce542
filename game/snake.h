// The player's snake: its body list, timed steps, effects, growth and death.
#pragma once

#include <cstdint>

#include "../platform/video.h"
#include "element.h"

// Effects; one at a time.
constexpr int EFFECT_NONE = 0;
constexpr int EFFECT_INVINCIBLE = 1;
constexpr int EFFECT_POISONED = 2;
constexpr int EFFECT_SPEEDING = 3;
constexpr int EFFECT_SLOW = 4;
constexpr int EFFECT_INVISIBLE = 5;
constexpr int EFFECT_DEAD = 6;

// How long the dead state lasts (in effect, for good).
constexpr int DEAD_DURATION = 1000000;

// Results of Snake::step besides the food codes 10 ... 15.
constexpr int STEP_DEAD = -1;
constexpr int STEP_NOT_DUE = 0;
constexpr int STEP_MOVED = 1;

// The colour in which a cell entered under the effect is painted, in the
// colours chosen.
Color effectColor(int effect);

// Directions 1 ... 8 clockwise from right (y grows downwards); 0 is no
// movement. Odd codes are straight, even diagonal, opposites differ by 4.
int directionDx(int direction);
int directionDy(int direction);

// The wait before a diagonal step (and each step before the first turn):
// the delay times 1.414, truncated. In whole numbers, so that every system
// gets the same; for every delay from 0 up to where the product leaves 32
// bits, the same as the floating-point product truncated.
constexpr std::int64_t diagonalWait(std::int64_t delay) { return delay * 1414 / 1000; }

// One cell of the body list; next points towards the tail, prev towards
// the head.
struct Node {
    int x = 0;
    int y = 0;
    Node* next = nullptr;
    Node* prev = nullptr;
};

class Snake : public Element {
public:
    Node* head = nullptr;
    // The node after the last segment: it stands on the cell the tail has
    // just left, which each step clears.
    Node* trail = nullptr;
    int direction = 0;
    int nextDirection = 0;
    // Turns pressed and not yet taken, oldest first: each is taken by a step
    // of its own (see turn).
    int turns[2] = {0, 0};
    int turnCount = 0;
    int length = 0;  // segments, trail not counted
    int effect = EFFECT_NONE;
    int effectDuration = 0;  // ms; 0 when no effect is timed
    std::int64_t effectStart = 0;  // elapsedMs() when the effect began
    bool isMaster = false;
    bool isWallHacker = false;
    int score = 0;
    int delay = 0;     // ms between two straight steps
    std::int64_t lastStep = 0;  // elapsedMs() at the last step
    std::uint32_t steps = 0;    // steps taken since init

    Snake() = default;
    Snake(const Snake&) = delete;
    Snake& operator=(const Snake&) = delete;
    ~Snake() override;

    // A new body of settings.snakeLength segments (at least 2) on cell
    // (0, 0), and the rules and switches of the current settings.
    void init() override;
    // Every node, trail included, in the colour of the effect.
    void draw() override;
    // Every node's cell emptied on the board and painted black.
    void erase() override;

    // Coils the whole body on a random empty cell of the field. False, with
    // the snake dead and nothing written, when the field has no empty cell.
    bool place();
    // Called by the play loop for each direction pressed (1 ... 8), in the
    // order pressed: the turn waits for a step of its own, the next one that
    // has none yet; at most two wait. A turn that would reverse or repeat
    // the direction the snake will have at that step is dropped, and a
    // third replaces the second.
    void turn(int wanted);
    // One pass: -1 dead, 0 no step due, 1 stepped, 10 ... 15 ate that food.
    // A step first takes the oldest waiting turn as nextDirection.
    int step();
    // The same, at the process clock's reading now (ms), which is the only
    // time the pass reads: a replay gives the readings of its game.
    int stepAt(std::int64_t now);
    // The elapsedMs() from which step() has something to do: the next step
    // or the end of the effect, whichever comes first (now when dead).
    std::int64_t nextDue() const;
    // count >= 0: that many segments appended on the trail's cell; count < 0:
    // that many shrinks. 0, or -1 when a shrink killed the snake.
    int grow(int count);
    // Drops the last segment (and a point); -1 and death at 2 segments.
    int shrink();
    void die();

    // The score moves by delta and stays within 0 ... INT32_MAX.
    void addScore(std::int64_t delta);
    // If the effect seen by the caller is kind, the effect lasts duration ms
    // longer; otherwise kind starts now for duration ms.
    void setOrExtendEffect(int kind, std::int64_t duration, int seen);

    // ms from the last step to the next: longer on a diagonal.
    std::int64_t stepWait() const;

private:
    void release();
    // Paints the trail's cell black and frees it on the grid, unless a
    // segment still stands there.
    void leaveTrailCell();
    // Another segment still stands on the trail's cell (coiled at the start,
    // or grown and not yet unrolled), so the tail leaving does not free it.
    bool trailCoiled() const;
    void appendBeforeTrail();
    // stepAt's work, reading no clock but now.
    int pass(std::int64_t now);
    // The time of the pass under way, for the effects and death it starts;
    // outside a pass the process clock.
    std::int64_t clockNow() const;
    std::int64_t passNow_ = 0;
    bool inPass_ = false;
};
