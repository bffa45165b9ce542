// The SDL2 window's clocks and pacing: tick counters, the sleep between passes, the connection watch, the signal note.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <ctime>

#include <poll.h>
#include <sys/epoll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "../clock.h"
#include "joystick.h"
#include "sdl_sound.h"
#include "sdl_window.h"
#include "wayland.h"

using namespace sdlwindow;

namespace {

// Longest sleep: without a connection to watch, the window's events are
// read after each, so that the close box and the mouse stay responsive
// during long waits.
constexpr std::uint64_t MAX_SLEEP_NS = 10 * NS_PER_MS;
// Over X, a sleep wakes as soon as input arrives; the events are still
// read when none does, for SDL's own upkeep: often for a while after
// input, since SDL reports a change of focus a fifth of a second after X
// told it; seldom otherwise, as keeping the screen saver away needs.
constexpr std::uint64_t X_UPKEEP_AFTER_INPUT_NS = 50 * NS_PER_MS;
constexpr std::uint64_t X_AFTER_INPUT_NS = 1000 * NS_PER_MS;
constexpr std::uint64_t X_UPKEEP_NS = 1000 * NS_PER_MS;
// While a pad is plugged in, its buttons and stick are read at least this
// often: SDL reads them only when the events are read, and the pacing
// cannot watch them. With no pad, the pads cost nothing.
constexpr std::uint64_t PAD_POLL_NS = 4 * NS_PER_MS;

// The millisecond the process started in, taken during static
// initialisation: elapsedMs() moves on together with tickCount(), so that a
// wait to a tick lands on the millisecond a step or an effect's end is due.
const std::uint64_t processStartMs = monotonicNs() / NS_PER_MS;

// Watches the X (or Wayland) connection while the game sleeps: through an epoll set
// made once (the kernel then has less to do on each of the thousand sleeps
// a second than for a poll), or through ppoll when epoll_pwait2 is missing.
// It watches /dev/input as well: a pad plugged in appears there, and the
// events read then (and SDL's upkeep soon after) find it at once, where
// the sleep would otherwise last until the next change or upkeep is due.
class ConnectionWatch {
public:
    void start(int connection) {
        stop();
        fd_ = connection;
        devices_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (devices_ >= 0 && inotify_add_watch(devices_, "/dev/input", IN_CREATE | IN_ATTRIB) < 0) {
            closeDevices();
        }
        epoll_ = epoll_create1(EPOLL_CLOEXEC);
        if (epoll_ >= 0 && (!watch(fd_) || (devices_ >= 0 && !watch(devices_)))) {
            closeEpoll();
        }
    }

    void stop() {
        closeEpoll();
        closeDevices();
        fd_ = -1;
    }

    // True between start and stop: over X, or over Wayland with our own frames.
    bool watching() const { return fd_ >= 0; }

    // True when the connection has input now or before the deadline (a
    // moment that has passed: just look), or /dev/input changed; sleeps
    // until one or the other. now: the monotonic clock, just read.
    bool inputBefore(std::uint64_t deadline, std::uint64_t now) {
        const std::uint64_t wait = deadline > now ? deadline - now : 0;
        const timespec ts{static_cast<time_t>(wait / NS_PER_S), static_cast<long>(wait % NS_PER_S)};
        if (epoll_ >= 0) {
            epoll_event event{};
            const int ready = epoll_pwait2(epoll_, &event, 1, &ts, nullptr);
            if (ready >= 0 || errno != ENOSYS) {
                if (ready > 0 && event.data.fd == devices_) drainDevices();
                return ready != 0;  // input, or an interruption: read the events to be sure
            }
            closeEpoll();  // a kernel older than 5.11
        }
        pollfd watched[2] = {{fd_, POLLIN, 0}, {devices_, POLLIN, 0}};
        const int ready = ppoll(watched, devices_ >= 0 ? 2 : 1, &ts, nullptr);
        if (ready > 0 && (watched[1].revents & POLLIN) != 0) drainDevices();
        return ready != 0;
    }

private:
    bool watch(int fd) {
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = fd;
        return epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event) == 0;
    }

    void drainDevices() {
        char changes[4096];
        while (read(devices_, changes, sizeof changes) > 0) {
        }
    }

    void closeEpoll() {
        if (epoll_ >= 0) close(epoll_);
        epoll_ = -1;
    }

    void closeDevices() {
        if (devices_ >= 0) close(devices_);
        devices_ = -1;
    }

    int fd_ = -1;
    int devices_ = -1;
    int epoll_ = -1;
};

ConnectionWatch connectionWatch;

// SDL turns SIGINT and SIGTERM into a quit event, which comes when the
// events are next read. A signal that comes during a sleep cuts it short,
// and the events are read at once; one that comes while the game is busy
// is noted here, so that the next pass reads them.
class SignalNote {
public:
    // Called once SDL has put its handlers in place.
    void start() {
        for (int i = 0; i < 2; ++i) {
            struct sigaction current {};
            if (sigaction(SIGNALS[i], nullptr, &current) != 0 || current.sa_handler == SIG_DFL ||
                current.sa_handler == SIG_IGN || (current.sa_flags & SA_SIGINFO) != 0 ||
                current.sa_handler == note) {
                continue;  // no handler of SDL's to go before
            }
            sdl_[i] = current;
            struct sigaction ours = current;
            ours.sa_handler = note;
            sigaction(SIGNALS[i], &ours, nullptr);
        }
    }

    // Called before SDL takes its handlers away.
    void stop() {
        for (int i = 0; i < 2; ++i) {
            struct sigaction current {};
            if (sigaction(SIGNALS[i], nullptr, &current) == 0 && current.sa_handler == note) {
                sigaction(SIGNALS[i], &sdl_[i], nullptr);
            }
        }
        came_ = 0;
    }

    // True once after a signal came.
    bool take() {
        if (came_ == 0) {
            return false;
        }
        came_ = 0;
        return true;
    }

private:
    static constexpr int SIGNALS[2] = {SIGINT, SIGTERM};

    static void note(int number) {
        came_ = 1;
        const struct sigaction& sdl = sdl_[number == SIGINT ? 0 : 1];
        if (sdl.sa_handler != SIG_DFL && sdl.sa_handler != SIG_IGN) {
            sdl.sa_handler(number);
        }
    }

    static inline volatile std::sig_atomic_t came_ = 0;
    static inline struct sigaction sdl_[2]{};
};

SignalNote signalNote;

void sleepUntilNs(std::uint64_t deadline) {
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(deadline / NS_PER_S);
    ts.tv_nsec = static_cast<long>(deadline % NS_PER_S);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

// When the events are next read for SDL's upkeep if no input comes (over X
// or Wayland). SDL's Wayland driver reports the focus as soon as it reads it,
// and every frame brings the compositor's answers: no short upkeep there.
std::uint64_t upkeepDueNs(std::uint64_t nowNs) {
    if (state.wayland) {
        return state.lastPumpNs + X_UPKEEP_NS;
    }
    return state.lastPumpNs +
           (nowNs - state.lastInputNs < X_AFTER_INPUT_NS ? X_UPKEEP_AFTER_INPUT_NS : X_UPKEEP_NS);
}

// Whether the window's events must be read now; look: ask the
// connection when nothing else tells. (Over Wayland, what wakes a sleep
// is read by readWhatCame; SDL reads the rest when its events are read.)
bool eventsToRead(std::uint64_t nowNs, bool look) {
    if (!connectionWatch.watching() || signalNote.take() || sdlpad::anyOpen()) {
        return true;
    }
    if (state.eventsMayWait || (state.x11 != nullptr && QLength(state.x11) > 0)) {
        state.lastInputNs = nowNs;
        return true;
    }
    if (nowNs >= upkeepDueNs(nowNs)) {
        return true;
    }
    if (look && connectionWatch.inputBefore(0, nowNs)) {
        state.lastInputNs = nowNs;
        return true;
    }
    return false;
}

}  // namespace

std::uint64_t sdlwindow::monotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * NS_PER_S + static_cast<std::uint64_t>(ts.tv_nsec);
}

void sdlwindow::startSignalNote() { signalNote.start(); }

void sdlwindow::stopSignalNote() { signalNote.stop(); }

void sdlwindow::startConnectionWatch(int connection) { connectionWatch.start(connection); }

void sdlwindow::stopConnectionWatch() { connectionWatch.stop(); }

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
            // Without a connection to watch, and with a pad, the events
            // are read after short sleeps; over X or Wayland, when SDL's
            // upkeep is due.
            if (sdlpad::anyOpen()) {
                wake = std::min(wake, nowNs + PAD_POLL_NS);
            } else if (!connectionWatch.watching()) {
                wake = std::min(wake, nowNs + MAX_SLEEP_NS);
            } else {
                wake = std::min(wake, std::max(upkeepDueNs(nowNs), nowNs));
            }
        }
        if (state.wayland) {
            // Nothing of ours may wait in a queue or unsent while we sleep.
            sdlwayland::settle();
        }
        if (connectionWatch.watching()) {
            slept = true;
            if (connectionWatch.inputBefore(wake, nowNs) && (!state.wayland || sdlwayland::readWhatCame())) {
                state.eventsMayWait = true;
            }
        } else {
            sleepUntilNs(wake);
        }
        nowNs = monotonicNs();
    }
}
