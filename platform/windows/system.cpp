// The SDL backend on Windows: SDL's window surface, per-monitor DPI, the performance counter, and a sleep on a high-resolution timer that input wakes.
#include <cstdint>
#include <cstdio>
#include <string>

#include <windows.h>

#include <timeapi.h>

#include "../sdl/sdl_window.h"
#include "../sdl/system.h"
#include "../translate.h"

using sdlwindow::NS_PER_S;
using sdlwindow::NS_PER_MS;

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace {

// The game has its own main and does not use SDL2main: SDL refuses to
// start until it is told that main is ready. This runs before main, so
// that every program linking the backend (the game, its tests, the tools)
// may start SDL.
struct MainReady {
    MainReady() { SDL_SetMainReady(); }
} mainReady;

// Events are read for SDL's own upkeep every second when no input comes:
// Windows hands SDL a change of focus with its message, at once.
constexpr std::uint64_t UPKEEP_NS = 1000 * NS_PER_MS;

// The sleep between passes: a waitable timer set for the deadline, waited
// on together with the thread's message queue, which holds the window's
// input. A high-resolution timer wakes within a fraction of a millisecond;
// where Windows has none (before Windows 10 1803), a plain one does as
// well while the system timer ticks every millisecond (timeBeginPeriod),
// which is asked for only while the window is open.
class Sleeper {
public:
    ~Sleeper() {
        lowerTick();
        if (timer_ != nullptr) CloseHandle(timer_);
    }

    // Called when the window opens and closes.
    void windowOpen(bool open) {
        timer();
        watching_ = open;
        if (open && !highResolution_ && !tickRaised_) {
            tickRaised_ = timeBeginPeriod(1) == TIMERR_NOERROR;
        }
        if (!open) lowerTick();
    }

    bool watching() const { return watching_; }

    // Sleeps until deadline (monotonicNs), or until input comes while the
    // window is open (true then).
    bool sleepUntil(std::uint64_t deadline, std::uint64_t now) {
        if (deadline <= now) return watching_ && inputWaits();
        HANDLE t = timer();
        LARGE_INTEGER due;
        // Relative, in units of 100 ns; never zero, which would not wait.
        due.QuadPart = -static_cast<LONGLONG>((deadline - now + 99) / 100);
        if (t == nullptr || !SetWaitableTimer(t, &due, 0, nullptr, nullptr, FALSE)) {
            // No timer at all: Sleep, in whole milliseconds rounded up.
            Sleep(static_cast<DWORD>((deadline - now + NS_PER_MS - 1) / NS_PER_MS));
            return false;
        }
        if (!watching_) {
            WaitForSingleObject(t, INFINITE);
            return false;
        }
        const DWORD woke = MsgWaitForMultipleObjectsEx(1, &t, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (woke == WAIT_OBJECT_0) return false;
        CancelWaitableTimer(t);
        return true;  // a message, or a failure: read the events to be sure
    }

    // True when messages wait in the thread's queue (without waiting).
    static bool inputWaits() {
        return MsgWaitForMultipleObjectsEx(0, nullptr, 0, QS_ALLINPUT, MWMO_INPUTAVAILABLE) == WAIT_OBJECT_0;
    }

private:
    HANDLE timer() {
        if (!tried_) {
            tried_ = true;
            timer_ = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                            TIMER_MODIFY_STATE | SYNCHRONIZE);
            highResolution_ = timer_ != nullptr;
            if (timer_ == nullptr) {
                timer_ = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_MODIFY_STATE | SYNCHRONIZE);
            }
        }
        return timer_;
    }

    void lowerTick() {
        if (tickRaised_) timeEndPeriod(1);
        tickRaised_ = false;
    }

    HANDLE timer_ = nullptr;
    bool tried_ = false;
    bool highResolution_ = false;
    bool tickRaised_ = false;
    bool watching_ = false;
};

Sleeper sleeper;

}  // namespace

void sdlsystem::prepareVideo() {
    // Only Windows' own driver shows a real window; SDL would otherwise
    // fall back to an unseen one. An SDL_VIDEODRIVER set in the environment
    // still wins.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "windows");
    // Sizes in the display's own pixels on every monitor, as the manifest
    // declares, so that the window picks its whole scale from the real
    // screen and Windows never stretches (blurs) it.
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_SCALING, "0");
    // Frames through GDI from SDL's window surface, no Direct3D.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

std::string sdlsystem::noDisplay() {
    return fill(tr("cannot open the game window: %s"), {tr("Windows' video did not start")}) + ": ";
}

void sdlsystem::videoStarted() {}

void sdlsystem::windowOpened(SDL_Window*) { sleeper.windowOpen(true); }

void sdlsystem::videoStopping() { sleeper.windowOpen(false); }

sdlsystem::Sender& sdlsystem::sender() { return surfaceSender(); }

bool sdlsystem::switchFullscreen(SDL_Window* window, bool on) { return switchFullscreenBySdl(window, on); }

// Windows changes the window within SDL's call.
bool sdlsystem::isFullscreen(SDL_Window* window) { return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0; }

// SDL keeps the display awake itself (SetThreadExecutionState).
void sdlsystem::screenSaverSet(bool) {}

void sdlsystem::eventsRead() {}

std::uint64_t sdlsystem::monotonicNs() {
    static const std::uint64_t frequency = [] {
        LARGE_INTEGER f;
        return QueryPerformanceFrequency(&f) && f.QuadPart > 0 ? static_cast<std::uint64_t>(f.QuadPart) : 1;
    }();
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    const auto c = static_cast<std::uint64_t>(count.QuadPart);
    return c / frequency * NS_PER_S + c % frequency * NS_PER_S / frequency;
}

bool sdlsystem::watchesInput() { return sleeper.watching(); }

// A console's Ctrl+C reaches SDL as a quit event, which the next reading of
// the events (at the latest the next upkeep) finds.
bool sdlsystem::takeSignal() { return false; }

// The sleep sees every message waiting in the queue, read or not.
bool sdlsystem::inputQueued() { return false; }

std::uint64_t sdlsystem::upkeepDueNs(std::uint64_t lastPumpNs, std::uint64_t, std::uint64_t) {
    return lastPumpNs + UPKEEP_NS;
}

bool sdlsystem::inputNow(std::uint64_t) { return Sleeper::inputWaits(); }

bool sdlsystem::sleepUntil(std::uint64_t deadline, std::uint64_t nowNs) { return sleeper.sleepUntil(deadline, nowNs); }

// Windows' audio drivers say nothing on stderr.
int sdlsystem::quietStderr() { return -1; }

void sdlsystem::restoreStderr(int) {}

bool sdlsystem::displayLimitsWindow() { return true; }

bool sdlsystem::soundAllowed() { return true; }

bool sdlsystem::hasThreads() { return true; }

sdlsystem::AudioOutput& sdlsystem::audioOutput() { return sdlAudioOutput(); }
