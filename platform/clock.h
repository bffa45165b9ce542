// The two clocks: the pacing tick counter and the process clock.
#pragma once

#include <cstdint>

// Milliseconds on a free-running 32-bit counter; it wraps, so take
// differences in unsigned arithmetic. Used by waitTicks.
std::uint32_t tickCount();

// Milliseconds of real time since the process started, on a 64-bit count
// that never wraps. Snake steps and effect timers run on it; take their
// differences in 64 bits.
std::int64_t elapsedMs();

// Called by waitTicks only: keeps the window alive (events read, frames
// shown) and sleeps until (tickCount() - since) >= n, unsigned. Returns at
// once if that time has passed. Returns tickCount() as of its return.
std::uint32_t idleUntil(std::uint32_t since, std::uint32_t n);
