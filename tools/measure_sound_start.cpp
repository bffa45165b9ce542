// Measures how soon a sound starts on a sound device that rested after a silence: run from a checkout (it plays RESOURCES/SOUNDS/CLICK.WAV).
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "../platform/sdl/sdl_sound.h"
#include "../platform/sound.h"

namespace {

using Clock = std::chrono::steady_clock;

std::uint64_t nowNs() {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count());
}

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// Lets the device rest as the game's pacing would, waking every 50 ms.
bool restUntilClosed() {
    const auto start = Clock::now();
    while (!sdlsound::resting()) {
        if (msSince(start) > 10000) return false;
        sdlsound::restWhenSilent(nowNs());
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    const std::wstring click = L"RESOURCES\\SOUNDS\\CLICK.WAV";
    sdlsound::openDevice();
    playSound(click);
    for (int i = 0; i < rounds; ++i) {
        if (!restUntilClosed()) {
            std::fprintf(stderr, "the device did not rest (no sound device?)\n");
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // closed for a while
        const auto asked = Clock::now();
        playSound(click);
        const double returned = msSince(asked);
        const std::uint32_t queued = sdlsound::queuedBytes();
        if (queued == 0) {
            std::fprintf(stderr, "nothing queued: the device did not open again\n");
            return 1;
        }
        // The sound has started when the device has taken its first bytes.
        while (sdlsound::queuedBytes() == queued && msSince(asked) < 1000) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        std::printf("round %d: playSound returned after %.1f ms, the device took the first samples after %.1f ms\n",
                    i + 1, returned, msSince(asked));
    }
    sdlsound::closeDevice();
    SDL_Quit();
    return 0;
}
