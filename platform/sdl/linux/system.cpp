// The SDL backend on Linux: X11 or Wayland chosen, frames past SDL, the sleep that watches the connection, signals.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <unistd.h>

#include <SDL_syswm.h>

#include "../sdl_window.h"
#include "../system.h"
#include "wayland.h"
#include "x11.h"

using sdlwindow::NS_PER_MS;
using sdlwindow::NS_PER_S;
using sdlwindow::state;

namespace {

// Over X, a sleep wakes as soon as input arrives; the events are still
// read when none does, for SDL's own upkeep: often for a while after
// input, since SDL reports a change of focus a fifth of a second after X
// told it; seldom otherwise, as keeping the screen saver away needs.
constexpr std::uint64_t X_UPKEEP_AFTER_INPUT_NS = 50 * NS_PER_MS;
constexpr std::uint64_t X_AFTER_INPUT_NS = 1000 * NS_PER_MS;
constexpr std::uint64_t X_UPKEEP_NS = 1000 * NS_PER_MS;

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

// Frames stop going past SDL's Wayland driver (their memory could not be
// had); SDL's window surface from now on.
void leaveWayland() {
    sdlwayland::stop();
    connectionWatch.stop();
    state.eventsMayWait = true;
}

// Frames over Wayland: to a surface of our own while its memory can be had.
class WaylandSender : public sdlsystem::Sender {
public:
    SDL_Surface* image(SDL_Window* window) override {
        if (SDL_Surface* image = sdlwayland::image(window)) return image;
        leaveWayland();
        return sdlsystem::surfaceSender().image(window);
    }
    void send(SDL_Window*, const std::vector<SDL_Rect>& runs, std::size_t) override {
        int left = runs.front().x;
        int right = left + runs.front().w - 1;
        for (const SDL_Rect& r : runs) {
            left = std::min(left, r.x);
            right = std::max(right, r.x + r.w - 1);
        }
        sdlwayland::send(left, runs.front().y, right, runs.back().y + runs.back().h - 1);
    }
    void showWhole(SDL_Window*) override { sdlwayland::showAgain(); }
};

WaylandSender waylandSender;

// SDL opens an X input method (and on Wayland a compose table of
// xkbcommon's), and reading the locale's table of compose sequences for it
// takes a good part of the start-up (and half a megabyte). The game reads
// keys by their position and never takes text, so it gets an empty table,
// unless the player names one: a file in memory holding one comment line.
// (/dev/null served Xlib, but xkbcommon maps the file into memory, which a
// device or an empty file cannot be, and says so on every start.)
void skipComposeTable() {
    if (std::getenv("XCOMPOSEFILE") != nullptr) {
        return;
    }
    static int table = -1;
    if (table < 0) {
        table = memfd_create("snake3-compose", MFD_CLOEXEC);
        static const char TEXT[] = "# no compose sequences: snake3 takes no text\n";
        if (table >= 0 && write(table, TEXT, sizeof TEXT - 1) != static_cast<ssize_t>(sizeof TEXT - 1)) {
            close(table);
            table = -1;
        }
    }
    if (table >= 0) {
        setenv("XCOMPOSEFILE", ("/proc/self/fd/" + std::to_string(table)).c_str(), 0);
    }
}

}  // namespace

void sdlsystem::prepareVideo() {
    // Only drivers that show a real window. Left alone, SDL falls back to
    // its offscreen driver when there is no display, and the game would run
    // unseen. An SDL_VIDEODRIVER set in the environment still wins. Without
    // WAYLAND_DISPLAY the Wayland probe can only fail, noisily.
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, wayland != nullptr && *wayland != 0 ? "x11,wayland" : "x11");
    skipComposeTable();
}

std::string sdlsystem::noDisplay() {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == 0) {
        return "cannot open the game window: no display (DISPLAY is not set): ";
    }
    return std::string("cannot open the game window: cannot open the display ") + display + ": ";
}

bool sdlsystem::displayLimitsWindow() { return true; }

std::string sdlsystem::programName() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) {
        return "snake3";
    }
    std::string path(buf, static_cast<std::size_t>(n));
    const std::string deleted = " (deleted)";
    if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0) {
        path.erase(path.size() - deleted.size());
    }
    std::string name = path.substr(path.find_last_of('/') + 1);
    std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) {
        name.erase(dot);
    }
    return name.empty() ? "snake3" : name;
}

void sdlsystem::videoStarted() {
    signalNote.start();
    if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) {
        // Our own pixels go straight to the window through X shared memory,
        // no OpenGL (faster and far smaller here). Other drivers may have no
        // window framebuffer of their own and keep SDL's default.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
}

void sdlsystem::windowOpened(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE) {
        return;
    }
    if (info.subsystem == SDL_SYSWM_X11) {
        connectionWatch.start(sdlx11::start(info));
        sdlx11::windowShown(window);
    }
    if (info.subsystem == SDL_SYSWM_WAYLAND && sdlwayland::start(info.info.wl.display, info.info.wl.surface)) {
        // Our own frames, as over X: SDL makes no window surface then.
        connectionWatch.start(sdlwayland::connection());
    }
}

void sdlsystem::videoStopping() {
    signalNote.stop();
    connectionWatch.stop();
    sdlwayland::stop();
    sdlx11::stop();
}

sdlsystem::Sender& sdlsystem::sender() {
    if (sdlwayland::active()) return waylandSender;
    if (sdlx11::active()) return sdlx11::sender();
    return surfaceSender();
}

bool sdlsystem::switchFullscreen(SDL_Window* window, bool on) {
    if (sdlx11::active()) {
        return sdlx11::switchFullscreen(window, on);
    }
    // A Wayland compositor always answers.
    if (SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        std::fprintf(stderr, "snake3: cannot switch to %s: %s\n", on ? "full screen" : "a window", SDL_GetError());
        return false;
    }
    return true;
}

bool sdlsystem::isFullscreen(SDL_Window* window) {
    return sdlx11::placedFullscreen() || (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
}

void sdlsystem::screenSaverSet(bool blocked) { sdlx11::screenSaverSet(blocked); }

void sdlsystem::eventsRead() {
    if (sdlwayland::active()) {
        sdlwayland::eventsRead();
    }
}

std::uint64_t sdlsystem::monotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * NS_PER_S + static_cast<std::uint64_t>(ts.tv_nsec);
}

bool sdlsystem::watchesInput() { return connectionWatch.watching(); }

bool sdlsystem::takeSignal() { return signalNote.take(); }

bool sdlsystem::inputQueued() { return sdlx11::inputQueued(); }

// SDL's Wayland driver reports the focus as soon as it reads it, and every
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

int sdlsystem::quietStderr() {
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved >= 0 && null >= 0) {
        dup2(null, STDERR_FILENO);
    }
    if (null >= 0) {
        close(null);
    }
    return saved;
}

void sdlsystem::restoreStderr(int saved) {
    if (saved >= 0) {
        dup2(saved, STDERR_FILENO);
        close(saved);
    }
}

bool sdlsystem::soundAllowed() { return true; }

bool sdlsystem::hasThreads() { return true; }

sdlsystem::AudioOutput& sdlsystem::audioOutput() { return sdlAudioOutput(); }
