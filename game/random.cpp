// The game's random generator's state.
#include "random.h"

namespace gamerandom {
std::uint32_t state = 0;
}

void seedGameRandom(std::uint32_t seed) { gamerandom::state = seed; }

std::uint32_t gameRandomState() { return gamerandom::state; }
