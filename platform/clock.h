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
// shown) and sleeps until (tickCount() - since) >= n * passes, unsigned: the
// passes a loop of n ms would run between are skipped, as nothing in them
// could change. Input (a key, a pad, a mouse message, the focus, the window
// shown again) ends the sleep early: it returns at the first multiple of n
// ms after since that is not before the input came. Returns at once if n ms
// have passed already. Returns tickCount() as of its return.
std::uint32_t idleUntil(std::uint32_t since, std::uint32_t n, std::uint32_t passes = 1);

// The longest sleep idleUntil takes in one call, in passes of n ms: a wait
// of n * passes never exceeds this many ms.
constexpr std::uint32_t MAX_IDLE_MS = 1u << 30;
