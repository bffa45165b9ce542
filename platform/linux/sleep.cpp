// The pacing's sleep on Linux: the monotonic clock, and a sleep that the display connection's input (X11 or Wayland) or a new pad in /dev/input cuts short.
#include <cerrno>
#include <cstdint>
#include <ctime>

#include <poll.h>
#include <sys/epoll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "../sdl/sdl_window.h"
#include "../sdl/system.h"
#include "system_parts.h"
#include "wayland.h"
#include "x11.h"

using sdlwindow::NS_PER_MS;
using sdlwindow::NS_PER_S;

namespace {

// Over X, a sleep wakes as soon as input arrives; the events are still
// read when none does, for SDL's own upkeep: often for a while after
// input, since SDL reports a change of focus a fifth of a second after X
// told it; seldom otherwise, as keeping the screen saver away needs.
constexpr std::uint64_t X_UPKEEP_AFTER_INPUT_NS = 50 * NS_PER_MS;
constexpr std::uint64_t X_AFTER_INPUT_NS = 1000 * NS_PER_MS;
constexpr std::uint64_t X_UPKEEP_NS = 1000 * NS_PER_MS;

// Watches the display connection (X11's, or Wayland's with our own
// frames) while the game sleeps: through an epoll set made once (the
// kernel then has less to do on each of the thousand sleeps a second than
// for a poll), or through ppoll when epoll_pwait2 is missing.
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

void sleepUntilNs(std::uint64_t deadline) {
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(deadline / NS_PER_S);
    ts.tv_nsec = static_cast<long>(deadline % NS_PER_S);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

}  // namespace

void linuxsystem::watchConnection(int connection) { connectionWatch.start(connection); }

void linuxsystem::stopWatching() { connectionWatch.stop(); }

std::uint64_t sdlsystem::monotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * NS_PER_S + static_cast<std::uint64_t>(ts.tv_nsec);
}

bool sdlsystem::watchesInput() { return connectionWatch.watching(); }

bool sdlsystem::inputQueued() { return sdlx11::inputQueued(); }

// The events are read for SDL's upkeep while no input comes. SDL's Wayland
// driver reports the focus as soon as it reads it, and every
// frame brings the compositor's answers: no short upkeep there.
std::uint64_t sdlsystem::upkeepDueNs(std::uint64_t lastPumpNs, std::uint64_t lastInputNs, std::uint64_t nowNs) {
    if (sdlwayland::active()) {
        return lastPumpNs + X_UPKEEP_NS;
    }
    return lastPumpNs + (nowNs - lastInputNs < X_AFTER_INPUT_NS ? X_UPKEEP_AFTER_INPUT_NS : X_UPKEEP_NS);
}

bool sdlsystem::inputNow(std::uint64_t nowNs) { return connectionWatch.inputBefore(0, nowNs); }

bool sdlsystem::sleepUntil(std::uint64_t deadline, std::uint64_t nowNs) {
    if (sdlwayland::active()) {
        // Nothing of ours may wait in a queue or unsent while we sleep.
        sdlwayland::settle();
    }
    if (!connectionWatch.watching()) {
        sleepUntilNs(deadline);
        return false;
    }
    // Over Wayland, what wakes a sleep is read by readWhatCame; SDL reads
    // the rest when its events are read.
    return connectionWatch.inputBefore(deadline, nowNs) && (!sdlwayland::active() || sdlwayland::readWhatCame());
}
