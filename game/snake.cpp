// The snake: body list, timed steps on the process clock, collisions, effects.
#include "snake.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>

#include "../app/screen.h"
#include "../app/settings.h"
#include "../app/trace.h"
#include "../platform/clock.h"
#include "board.h"
#include "food.h"
#include "food_look.h"

namespace {
// Indexed by direction: 0 stands still, odd numbers go straight and even ones diagonally. Opposite
// directions differ by 4, as 1 (1, 0) and 5 (-1, 0) do; turn() and pass() rely on this to refuse
// reversals.
constexpr int DX[9] = {0, 1, 1, 0, -1, -1, -1, 0, 1};
constexpr int DY[9] = {0, 0, 1, 1, 1, 0, -1, -1, -1};

int clampToInt(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                     std::numeric_limits<std::int32_t>::max()));
}
}  // namespace

Color effectColor(int effect) {
    // With the contrast colours an effect has the colour of its food; the
    // invisible snake stays black, the dead and the plain one grey and white.
    if (settings.contrastColours && effect >= EFFECT_INVINCIBLE && effect < EFFECT_INVISIBLE) {
        // The sum holds only while the effects are numbered in the order of their foods' cell
        // codes after CELL_NORMAL_FOOD.
        return contrastMark(static_cast<int>(CELL_NORMAL_FOOD) + effect).colour;
    }
    switch (effect) {
    case EFFECT_INVINCIBLE: return COLOR_LIGHT_RED;
    case EFFECT_POISONED: return COLOR_LIGHT_MAGENTA;
    case EFFECT_SPEEDING: return COLOR_LIGHT_GREEN;
    case EFFECT_SLOW: return COLOR_YELLOW;
    case EFFECT_INVISIBLE: return COLOR_BLACK;
    case EFFECT_DEAD: return COLOR_LIGHT_GREY;
    default: return COLOR_WHITE;
    }
}

int directionDx(int direction) {
    return direction >= 0 && direction <= 8 ? DX[direction] : 0;
}

int directionDy(int direction) {
    return direction >= 0 && direction <= 8 ? DY[direction] : 0;
}

Snake::~Snake() {
    release();
}

void Snake::release() {
    Node* node = head;
    while (node != nullptr) {
        Node* next = node->next;
        delete node;
        node = next;
    }
    head = nullptr;
    trail = nullptr;
    length = 0;
}

// The new segment lies on the trail's own cell, so growth shows only as the body moves on: the
// tail's end then stays put for one step per added segment. The caller updates length.
void Snake::appendBeforeTrail() {
    Node* node = new Node;
    node->x = trail->x;
    node->y = trail->y;
    node->prev = trail->prev;
    node->next = trail;
    trail->prev->next = node;
    trail->prev = node;
}

// Does not touch lastStep, so the wait for the first step runs on from the game before. The trail
// is an extra node that length does not count: it marks the cell the body is leaving, so length 2
// has three nodes.
void Snake::init() {
    release();
    head = new Node;
    Node* second = new Node;
    trail = new Node;
    head->next = second;
    second->prev = head;
    second->next = trail;
    trail->prev = second;
    length = 2;
    const int target = std::min(settings.snakeLength, MAX_SNAKE_LENGTH);
    while (length < target) {
        appendBeforeTrail();
        ++length;
    }
    cellCode = static_cast<std::int32_t>(CELL_SNAKE);
    direction = 0;
    nextDirection = 0;
    turnCount = 0;
    effect = EFFECT_NONE;
    effectDuration = 0;
    score = 0;
    steps = 0;
    delay = clampToInt(settings.snakeDelay);
    isMaster = settings.isMaster != 0;
    isWallHacker = settings.isWallHacker != 0;
}

void Snake::draw() {
    const Color colour = effectColor(effect);
    for (Node* node = head; node != nullptr; node = node->next) {
        fillCell(node->x, node->y, colour);
    }
}

void Snake::erase() {
    for (Node* node = head; node != nullptr; node = node->next) {
        board[node->x][node->y] = CELL_EMPTY;
        fillCell(node->x, node->y, COLOR_BLACK);
    }
}

// The whole body starts coiled on one cell and unrolls as the head moves. With no empty cell left
// the snake dies at once.
bool Snake::place() {
    const auto cell = randomEmptyCell(FIELD_LAST);
    if (!cell) {
        die();
        return false;
    }
    board[cell->x][cell->y] = CELL_SNAKE;
    for (Node* node = head; node != nullptr; node = node->next) {
        node->x = cell->x;
        node->y = cell->y;
    }
    return true;
}

// A standing snake, direction 0, waits as long as a diagonal one.
std::int64_t Snake::stepWait() const { return direction % 2 == 1 ? delay : diagonalWait(delay); }

// Within a pass, die() and new effects start at the time given to stepAt. A replay passes its own
// game time there, which the process clock would not match.
std::int64_t Snake::clockNow() const { return inPass_ ? passNow_ : elapsedMs(); }

// The earlier of the next step and the effect's end: with lastStep 1000, a wait of 100 and an
// effect ending at 1040, the answer is 1040.
std::int64_t Snake::nextDue() const {
    if (effect == EFFECT_DEAD) {
        return elapsedMs();
    }
    std::int64_t due = lastStep + stepWait();
    if (effectDuration != 0) {
        due = std::min(due, effectStart + effectDuration);
    }
    return due;
}

void Snake::turn(int wanted) {
    // A third turn replaces the second: it then follows the first.
    const int kept = turnCount < 2 ? turnCount : 1;
    // A turn is checked against the one it will follow, not the present direction. Going 1 with 3
    // queued, 5 is accepted, though alone it would be a reversal. A refused third turn leaves the
    // second in place.
    const int before = kept == 0 ? direction : turns[kept - 1];
    if (wanted < 1 || wanted > 8 || wanted == before || (before != 0 && (wanted - before == 4 || before - wanted == 4))) {
        return;
    }
    turns[kept] = wanted;
    turnCount = kept + 1;
}

int Snake::step() { return stepAt(elapsedMs()); }

int Snake::stepAt(std::int64_t now) {
    passNow_ = now;
    inPass_ = true;
    const int result = pass(now);
    inPass_ = false;
    return result;
}

int Snake::pass(std::int64_t now) {
    // Comes before the step, so an invincibility that has just run out no longer helps at a wall
    // reached in this same pass.
    if (effectDuration != 0 && now - effectStart >= effectDuration) {
        effect = EFFECT_NONE;
        effectDuration = 0;
        trace(TraceEvent::EffectEnd);
    }
    if (effect == EFFECT_DEAD) {
        return STEP_DEAD;
    }

    if (now - lastStep < stepWait()) {
        return STEP_NOT_DUE;
    }
    // Counted from now, not from the due time, so lateness is not caught up: a step due at 500 but
    // taken at 507 with a wait of 100 puts the next at 607.
    lastStep = now;
    ++steps;
    trace(TraceEvent::SnakeStep);
    if (turnCount > 0) {
        nextDirection = turns[0];
        turns[0] = turns[1];
        --turnCount;
    }

    // From the tail forwards, so that each segment takes its neighbour's old place; the other way
    // round all would land on the head's cell.
    for (Node* node = trail; node != head; node = node->prev) {
        node->x = node->prev->x;
        node->y = node->prev->y;
    }

    // Needed although turn() refuses reversals, because nextDirection can also be set directly, as
    // ReplayStepper does.
    if (direction == 0 || (direction - nextDirection != 4 && nextDirection - direction != 4)) {
        direction = nextDirection;
    }
    const int dx = directionDx(direction);
    const int dy = directionDy(direction);
    head->x += dx;
    head->y += dy;

    int result = STEP_MOVED;
    std::uint32_t code = board[head->x][head->y];
    if (code == CELL_WALL) {
        if (!isWallHacker && effect != EFFECT_INVINCIBLE) {
            // The head goes back into the field before the dead snake is drawn. code is still
            // CELL_WALL, so the snake and food cases below are skipped.
            head->x -= dx;
            head->y -= dy;
            die();
        } else {
            // x and y wrap separately, so a diagonal move into a corner comes out at the opposite
            // corner.
            if (head->x >= WALL_HIGH) {
                head->x = 1;
            } else if (head->x <= WALL_LOW) {
                head->x = FIELD_LAST;
            }
            if (head->y >= WALL_HIGH) {
                head->y = 1;
            } else if (head->y <= WALL_LOW) {
                head->y = FIELD_LAST;
            }
            // The cell on the far side counts like any other cell reached.
            code = board[head->x][head->y];
        }
    }
    if (code == CELL_SNAKE) {
        // The cell the tail is just leaving is free, unless segments still
        // stand coiled on it; a head that did not move meets only itself.
        const bool tailLeaving = head->x == trail->x && head->y == trail->y && !trailCoiled();
        if (!tailLeaving && (dx != 0 || dy != 0)) {
            die();
        }
    } else if (isFoodCode(code)) {
        std::unique_ptr<Food> food = makeFood(static_cast<int>(code));
        food->init();
        food->eaten(*this);
        result = static_cast<int>(code);
    }

    // Checked after the food, whose eaten() is handed the snake and may change its effect. The
    // call to shrink() is what costs a poisoned snake a segment on each step.
    if (effect == EFFECT_DEAD || (effect == EFFECT_POISONED && shrink() == -1)) {
        draw();
        return STEP_DEAD;
    }

    // Must come before the head is marked: the head may be entering the very cell the tail leaves,
    // and clearing it afterwards would wipe the head from board and screen.
    leaveTrailCell();
    fillCell(head->x, head->y, effectColor(effect));
    board[head->x][head->y] = static_cast<std::uint32_t>(cellCode);
    return result;
}

void Snake::leaveTrailCell() {
    fillCell(trail->x, trail->y, COLOR_BLACK);
    // Segments still coiled on the trail's cell keep it taken, so that no
    // food is placed under them.
    if (!trailCoiled()) {
        board[trail->x][trail->y] = CELL_EMPTY;
    }
}

bool Snake::trailCoiled() const { return trail->prev->x == trail->x && trail->prev->y == trail->y; }

int Snake::grow(int count) {
    if (count < 0) {
        // Negated in 64 bits, since the lowest int has no positive counterpart. With length 5 and
        // count -4, three segments go and the fourth shrink() kills the snake, giving -1.
        for (std::int64_t i = 0; i < -static_cast<std::int64_t>(count); ++i) {
            if (shrink() == -1) {
                return -1;
            }
        }
        return 0;
    }
    // A body longer than the field could never unroll; more is not kept.
    const int added = std::max(0, std::min(count, MAX_SNAKE_LENGTH - length));
    for (int i = 0; i < added; ++i) {
        appendBeforeTrail();
    }
    length += added;
    return 0;
}

// The trail moves up to the last segment's cell and that segment is deleted. Keeping length at 2
// or more means the removed node is never the head.
int Snake::shrink() {
    if (length <= 2) {
        die();
        return -1;
    }
    leaveTrailCell();
    Node* last = trail->prev;
    trail->x = last->x;
    trail->y = last->y;
    trail->prev = last->prev;
    last->prev->next = trail;
    delete last;
    --length;
    if (score > 0) {
        --score;
    }
    return 0;
}

void Snake::die() {
    if (effect == EFFECT_DEAD) {
        // Dying again lengthens the time but keeps effectStart, so the end moves back by
        // DEAD_DURATION.
        effectDuration = clampToInt(static_cast<std::int64_t>(effectDuration) + DEAD_DURATION);
    } else {
        effectDuration = DEAD_DURATION;
        effect = EFFECT_DEAD;
        effectStart = clockNow();
    }
}

void Snake::addScore(std::int64_t delta) {
    score = static_cast<int>(std::clamp<std::int64_t>(score + delta, 0, std::numeric_limits<std::int32_t>::max()));
}

void Snake::setOrExtendEffect(int kind, std::int64_t duration, int seen) {
    if (seen == kind) {
        // The start stays as it was: an effect begun at 1000 for 5000 ms and extended by 5000 ends
        // at 11000. The choice rests on seen, which the caller passes, not on effect.
        effectDuration = clampToInt(effectDuration + duration);
    } else {
        effectDuration = clampToInt(duration);
        effect = kind;
        effectStart = clockNow();
    }
}
