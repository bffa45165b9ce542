// A bot that plays whole games on the headless backend and checks the board, the snake and the canvas after every step.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

struct LevelFigures {
    std::int64_t games = 0;
    std::int64_t score = 0;   // summed over the games
    std::int64_t steps = 0;   // steps survived, summed
    std::int64_t ms = 0;      // virtual milliseconds of play, summed
    std::int64_t capped = 0;  // games still alive at the step limit
};

struct SoakFigures {
    std::array<LevelFigures, 4> levels;
    std::int64_t games() const;
    // One line per level: games, mean score, mean survival in steps and seconds.
    std::string describe() const;
};

struct SoakOptions {
    // Games in all, spread evenly over the four levels and the eight
    // combinations of MASTER SNAKE, WALL HACKER and SPECIAL FOOD.
    std::int64_t games = 64;
    unsigned seed = 1;
    // A game still alive after this many steps ends there (and counts as capped).
    std::int64_t maxSteps = 20000;
};

// Plays the games with the level files of RESOURCES/DATA in the working
// folder, on an open headless window with the game's origin. Calls fail
// with a description of the first broken invariant (the board, the snake
// or the canvas) and stops there.
SoakFigures runSoak(const SoakOptions& options, const std::function<void(const std::string&)>& fail);
