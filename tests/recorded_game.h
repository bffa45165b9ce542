// A game played by a simple bot on the headless clock and recorded as the play loop records it, for the replay tests and benchmarks.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "game/board.h"
#include "game/game_interface.h"
#include "game/replay_record.h"
#include "game/snake.h"
#include "platform/clock.h"
#include "platform/headless/headless.h"

namespace recorded {

struct BotOptions {
    unsigned seed = 1;          // the bot's own choices
    std::int64_t playMs = 60000;  // the game goes back to the menu after this, if alive
    // Now and then a step comes late (the loop woke late), the game is
    // paused for a while, or a pass runs between steps.
    bool late = true;
    bool pauses = true;
};

// The cell one step that way, through the wall when the snake may pass it.
inline Cell ahead(const Snake& snake, int direction) {
    Cell c{snake.head->x + directionDx(direction), snake.head->y + directionDy(direction)};
    if (snake.isWallHacker || snake.effect == EFFECT_INVINCIBLE) {
        if (c.x >= WALL_HIGH) c.x = 1;
        else if (c.x <= WALL_LOW) c.x = FIELD_LAST;
        if (c.y >= WALL_HIGH) c.y = 1;
        else if (c.y <= WALL_LOW) c.y = FIELD_LAST;
    }
    return c;
}

// How much room a move to c leaves: the free cells reachable from it, up
// to a few hundred.
inline int room(Cell c) {
    constexpr int ENOUGH = 300;
    static std::vector<std::uint32_t> seen(BOARD_CELLS * BOARD_CELLS, 0);
    static std::uint32_t stamp = 0;
    ++stamp;
    std::vector<Cell> queue{c};
    seen[static_cast<std::size_t>(c.x * BOARD_CELLS + c.y)] = stamp;
    for (std::size_t i = 0; i < queue.size() && queue.size() < ENOUGH; ++i) {
        for (int d = 1; d <= 8; d += 2) {
            const int x = queue[i].x + directionDx(d), y = queue[i].y + directionDy(d);
            const std::size_t at = static_cast<std::size_t>(x * BOARD_CELLS + y);
            if (x > WALL_LOW && x < WALL_HIGH && y > WALL_LOW && y < WALL_HIGH && board[x][y] != CELL_SNAKE &&
                seen[at] != stamp) {
                seen[at] = stamp;
                queue.push_back({x, y});
            }
        }
    }
    return static_cast<int>(std::min<std::size_t>(queue.size(), ENOUGH));
}

// As a player steers: on until the nearest food that is not poisoned lies
// ahead or aside, then towards it, among the moves that do not hit
// anything and leave room; now and then a turn for no reason.
inline int choose(const Snake& snake, std::mt19937& random) {
    const bool whim = random() % 64 == 0;
    std::vector<Cell> foods;
    for (int x = 1; x <= FIELD_LAST; ++x) {
        for (int y = 1; y <= FIELD_LAST; ++y) {
            if (isFoodCode(board[x][y]) && board[x][y] != CELL_POISONED_FOOD) foods.push_back({x, y});
        }
    }
    int best = snake.direction == 0 ? 1 : snake.direction;
    long bestScore = -1000000;
    for (int d = 1; d <= 8; ++d) {
        if (!snake.isMaster && d % 2 == 0) continue;
        if (snake.direction != 0 && (d - snake.direction == 4 || snake.direction - d == 4)) continue;
        const Cell c = ahead(snake, d);
        const std::uint32_t code = board[c.x][c.y];
        if (code == CELL_WALL || code == CELL_SNAKE || code == CELL_POISONED_FOOD) continue;
        long score = 10L * room(c);
        long nearest = 1000;
        for (const Cell& f : foods) nearest = std::min<long>(nearest, std::abs(f.x - c.x) + std::abs(f.y - c.y));
        score -= 2 * nearest;
        if (d == snake.direction) score += 1;
        if (whim) score += static_cast<long>(random() % 4);
        if (score > bestScore) {
            bestScore = score;
            best = d;
        }
    }
    return best;
}

// Plays one game with the rules in settings, from the generator's state as
// it is, through a GameRecorder as GameInterface::run does; returns its
// replay. The board holds the game's end afterwards.
inline std::string playBotGame(const BotOptions& options, Snake& snake) {
    std::mt19937 random(options.seed);
    GameInterface screen;
    GameRecorder recorder;
    recorder.begin(snake);
    screen.newGame(snake);
    screen.spawnFood(static_cast<int>(CELL_NORMAL_FOOD));
    const std::int64_t end = elapsedMs() + options.playMs;
    for (;;) {
        const int result = recorder.step(snake);
        if (result == STEP_DEAD) return recorder.finish(snake, GameEnd::Death);
        if (result == static_cast<int>(CELL_NORMAL_FOOD)) screen.spawnAfterMeal();
        if (result != STEP_NOT_DUE) snake.turn(choose(snake, random));
        if (options.pauses && random() % 2000 == 0) {
            recorder.pause();
            headless::advance(100 + random() % 3000);
            recorder.resume();
            continue;
        }
        // Sleep until something is due, as the loop does, sometimes waking a
        // little late or early for a key.
        std::int64_t wait = snake.nextDue() - elapsedMs();
        if (options.late && random() % 24 == 0) wait += random() % 3;
        if (options.late && random() % 32 == 0) wait = std::min<std::int64_t>(wait, 1);
        if (wait > 0) headless::advance(static_cast<std::uint64_t>(wait));
        if (elapsedMs() >= end) return recorder.finish(snake, GameEnd::BackToMenu);
    }
}

}  // namespace recorded
