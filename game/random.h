// The game's own random generator: the same numbers from the same seed on every system.
#pragma once

#include <cstdint>

// The largest value gameRandom() returns.
constexpr int GAME_RANDOM_MAX = 32767;

// The generator's whole state is one 32-bit number, which the seed sets.
// Seeded once at start-up; a replay keeps the state its game began with.
void seedGameRandom(std::uint32_t seed);
std::uint32_t gameRandomState();

namespace gamerandom {
extern std::uint32_t state;
}

// The next number, 0 ... GAME_RANDOM_MAX: the state moves on by
// state * 214013 + 2531011 (wrapping at 32 bits), and bits 16 to 30 of the
// new state are the number.
inline int gameRandom() {
    gamerandom::state = gamerandom::state * 214013u + 2531011u;
    return static_cast<int>((gamerandom::state >> 16) & 0x7FFFu);
}
