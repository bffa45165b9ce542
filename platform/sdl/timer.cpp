// The SDL2 window's clocks and pacing: tick counters and the sleep between passes, reading events and showing frames.
#include <algorithm>
#include <cstdint>

#include "../clock.h"
#include "joystick.h"
#include "sdl_sound.h"
#include "sdl_window.h"
#include "system.h"

using namespace sdlwindow;
using sdlsystem::monotonicNs;

namespace {

// Longest sleep: when the system cannot wake the sleep for the window's
// input, its events are read after each, so that the close box and the
// mouse stay responsive during long waits.
constexpr std::uint64_t MAX_SLEEP_NS = 10 * NS_PER_MS;
// While a pad is plugged in, its buttons and stick are read at least this
// often: SDL reads them only when the events are read, and the pacing
// cannot watch them. With no pad, the pads cost nothing.
constexpr std::uint64_t PAD_POLL_NS = 4 * NS_PER_MS;

// The millisecond the process started in, taken during static
// initialisation: elapsedMs() moves on together with tickCount(), so that a
// wait to a tick lands on the millisecond a step or an effect's end is due.
const std::uint64_t processStartMs = monotonicNs() / NS_PER_MS;

// When input last came from the window system.
std::uint64_t lastInputNs = 0;

std::uint64_t upkeepDueNs(std::uint64_t nowNs) {
    return sdlsystem::upkeepDueNs(state.lastPumpNs, lastInputNs, nowNs);
}

// Whether the window's events must be read now; look: ask the
// system when nothing else tells.
bool eventsToRead(std::uint64_t nowNs, bool look) {
    if (!sdlsystem::watchesInput() || sdlsystem::takeSignal() || sdlpad::anyOpen()) {
        return true;
    }
    if (state.eventsMayWait || sdlsystem::inputQueued()) {
        lastInputNs = nowNs;
        return true;
    }
    if (nowNs >= upkeepDueNs(nowNs)) {
        return true;
    }
    if (look && sdlsystem::inputNow(nowNs)) {
        lastInputNs = nowNs;
        return true;
    }
    return false;
}

}  // namespace

std::uint32_t tickCount() { return static_cast<std::uint32_t>(monotonicNs() / NS_PER_MS); }

std::int64_t elapsedMs() { return static_cast<std::int64_t>(monotonicNs() / NS_PER_MS - processStartMs); }

std::uint32_t idleUntil(std::uint32_t since, std::uint32_t n, std::uint32_t passes) {
    bool slept = false;  // a sleep in this call watched the connection
    std::uint64_t nowNs = monotonicNs();
    // The wait ends this many ms after since: at once when a pass of n ms
    // is already over, otherwise after the passes asked for, or earlier for
    // input.
    std::uint32_t wait = n;
    if (static_cast<std::uint32_t>(nowNs / NS_PER_MS) - since < n && passes > 1) {
        wait = n * std::min(passes, MAX_IDLE_MS / n);
    }
    state.inputCame = false;
    for (;;) {
        if (state.window != nullptr) {
            // Events are read before returning; a pass that sleeps wakes
            // as soon as some arrive.
            const bool leaving = static_cast<std::uint32_t>(nowNs / NS_PER_MS) - since >= wait;
            if (eventsToRead(nowNs, leaving && !slept)) {
                pumpEvents();
                nowNs = monotonicNs();
            }
            if (state.inputCame && wait > n) {
                // The pass a loop of n ms runs first after the input came:
                // the one of the next pass boundary after this millisecond
                // (the pass of this one, if any, ran before the input).
                const std::uint32_t into = static_cast<std::uint32_t>(nowNs / NS_PER_MS) - since;
                wait = std::min(wait, (into / n + 1) * n);
            }
            if (serveFrame(nowNs)) {
                nowNs = monotonicNs();
            }
            sdlsound::restWhenSilent(nowNs);
        }
        const std::uint64_t nowMs = nowNs / NS_PER_MS;
        const std::uint32_t passed = static_cast<std::uint32_t>(nowMs) - since;
        if (passed >= wait) {
            return static_cast<std::uint32_t>(nowMs);
        }
        // The tick counter reaches since + wait at the start of that millisecond.
        std::uint64_t wake = (nowMs + (wait - passed)) * NS_PER_MS;
        if (state.window != nullptr) {
            if (!state.pendingRows.empty() && state.shown && state.nextFrameNs < wake) {
                wake = state.nextFrameNs;
            }
            // When the system cannot wake the sleep for input, and with a
            // pad, the events are read after short sleeps; otherwise when
            // SDL's upkeep is due.
            if (sdlpad::anyOpen()) {
                wake = std::min(wake, nowNs + PAD_POLL_NS);
            } else if (!sdlsystem::watchesInput()) {
                wake = std::min(wake, nowNs + MAX_SLEEP_NS);
            } else {
                wake = std::min(wake, std::max(upkeepDueNs(nowNs), nowNs));
            }
        }
        if (sdlsystem::watchesInput()) {
            slept = true;
        }
        if (sdlsystem::sleepUntil(wake, nowNs)) {
            state.eventsMayWait = true;
        }
        nowNs = monotonicNs();
    }
}
