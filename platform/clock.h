// The two clocks: the pacing tick counter and the process clock.
#pragma once

#include <cstdint>

// Milliseconds on a free-running 32-bit counter; it wraps, so take
// differences in unsigned arithmetic. Used by waitTicks.
std::uint32_t tickCount();

// Milliseconds of real time since the process started. Snake steps and
// effect timers run on it.
std::int32_t elapsedMs();

// Called by waitTicks only: keeps the window alive (events read, frames
// shown) and sleeps until (tickCount() - since) >= n, unsigned. Returns at
// once if that time has passed.
void idleUntil(std::uint32_t since, std::uint32_t n);
