// The SDL2 window: opening and closing it, scaled frames, mouse, keys and focus, clocks and the pacing sleep.
#include <algorithm>
#include <SDL.h>
#include <SDL_syswm.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/epoll.h>
#include <unistd.h>

#include "../backend.h"
#include "../clock.h"
#include "../focus.h"
#include "../icon.h"
#include "../keys.h"
#include "../mouse.h"
#include "../scale.h"
#include "../text.h"
#include "../video.h"

// The audio device lives in sound.cpp; the window opens it early (so the
// first sound starts without delay) and closes it with everything else.
namespace sdlsound {
void openDevice();
void closeDevice();
}  // namespace sdlsound

namespace {

constexpr std::uint64_t NS_PER_MS = 1000000;
constexpr std::uint64_t NS_PER_S = 1000000000;
// Refresh rate assumed when the display does not tell (or tells nonsense).
constexpr int DEFAULT_REFRESH_HZ = 60;
// Longest sleep: without an X connection to watch, the window's events are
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

std::uint64_t monotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * NS_PER_S + static_cast<std::uint64_t>(ts.tv_nsec);
}

// Taken during static initialisation, i.e. as the process starts.
const std::uint64_t processStartNs = monotonicNs();

// Watches the X connection while the game sleeps: through an epoll set
// made once (the kernel then has less to do on each of the thousand sleeps
// a second than for a poll), or through ppoll when epoll_pwait2 is missing.
class XWatch {
public:
    void start(int connection) {
        stop();
        fd_ = connection;
        epoll_ = epoll_create1(EPOLL_CLOEXEC);
        epoll_event event{};
        event.events = EPOLLIN;
        if (epoll_ >= 0 && epoll_ctl(epoll_, EPOLL_CTL_ADD, fd_, &event) != 0) closeEpoll();
    }

    void stop() {
        closeEpoll();
        fd_ = -1;
    }

    // True when the connection has input now or before the deadline (a
    // moment that has passed: just look); sleeps until one or the other.
    // now: the monotonic clock, just read.
    bool inputBefore(std::uint64_t deadline, std::uint64_t now) {
        const std::uint64_t wait = deadline > now ? deadline - now : 0;
        const timespec ts{static_cast<time_t>(wait / NS_PER_S), static_cast<long>(wait % NS_PER_S)};
        if (epoll_ >= 0) {
            epoll_event event{};
            const int ready = epoll_pwait2(epoll_, &event, 1, &ts, nullptr);
            if (ready >= 0 || errno != ENOSYS) {
                return ready != 0;  // input, or an interruption: read the events to be sure
            }
            closeEpoll();  // a kernel older than 5.11
        }
        pollfd watched{fd_, POLLIN, 0};
        return ppoll(&watched, 1, &ts, nullptr) != 0;
    }

private:
    void closeEpoll() {
        if (epoll_ >= 0) close(epoll_);
        epoll_ = -1;
    }

    int fd_ = -1;
    int epoll_ = -1;
};

XWatch xWatch;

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

struct WindowState {
    SDL_Window* window = nullptr;
    bool videoStarted = false;
    std::uint64_t frameNs = NS_PER_S / DEFAULT_REFRESH_HZ;
    std::uint64_t nextFrameNs = 0;  // no frame before this moment
    bool framePending = false;      // the shown image changed since the last frame
    RowSpan pendingRows = NO_CHANGE;  // the rows that changed meanwhile
    bool exposed = false;           // the window system lost our pixels: show them again
    bool surfaceLost = false;       // the window surface was recreated: convert again
    std::uint32_t buttons = 0;      // mouse buttons down, as SDL_BUTTON masks
    int requestedScale = FITTING_WINDOW_SCALE;
    int scale = 1;                  // window pixels per canvas pixel, each way
    bool focusLost = false;         // lost the keyboard focus since takeFocusLost last looked
    // The X server's connection (x11 driver only). Reading events costs
    // several system calls even when none came, so over X they are read
    // only when the connection has input; other drivers read on every pass.
    Display* x11 = nullptr;
    bool eventsMayWait = true;      // read events before trusting the connection's silence
    std::uint64_t lastPumpNs = 0;   // when events were last read
    std::uint64_t lastInputNs = 0;  // when input last came from X
    std::uint32_t heldKeys = 0;     // the game keys held when events were last read, bit per Key
};

WindowState state;
std::string lastError;

// The executable's file name without folder and extension.
std::string programName() {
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

// The game's icon, at the size desktops show most.
void setIcon(SDL_Window* window) {
    constexpr int SIZE = 64;
    const std::vector<std::uint8_t> grey = iconPixels(SIZE);
    std::vector<Uint32> argb;
    for (std::uint8_t g : grey) argb.push_back(0xFF000000u | 0x010101u * g);
    SDL_Surface* icon =
        SDL_CreateRGBSurfaceWithFormatFrom(argb.data(), SIZE, SIZE, 32, SIZE * 4, SDL_PIXELFORMAT_ARGB8888);
    if (icon != nullptr) {
        SDL_SetWindowIcon(window, icon);
        SDL_FreeSurface(icon);
    }
}

int refreshRate(SDL_Window* window) {
    SDL_DisplayMode mode{};
    int display = SDL_GetWindowDisplayIndex(window);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate >= 24 &&
        mode.refresh_rate <= 1000) {
        return mode.refresh_rate;
    }
    return DEFAULT_REFRESH_HZ;
}

// One canvas row (0x00BBGGRR) as a window row: each pixel converted and
// repeated scale times.
template <int Scale, typename Convert>
void expandRow(const std::uint32_t* src, std::uint32_t* dst, int width, Convert convert) {
    for (int x = 0; x < width; ++x) {
        const std::uint32_t p = convert(src[x]);
        for (int k = 0; k < Scale; ++k) {
            dst[x * Scale + k] = p;
        }
    }
}

template <typename Convert>
void expandRow(int scale, const std::uint32_t* src, std::uint32_t* dst, int width, Convert convert) {
    switch (scale) {
    case 1: expandRow<1>(src, dst, width, convert); break;
    case 2: expandRow<2>(src, dst, width, convert); break;
    case 3: expandRow<3>(src, dst, width, convert); break;
    default: expandRow<4>(src, dst, width, convert); break;
    }
}

// Copy the rows of the shown image that differ from what the window shows
// (all the given rows, whole, when redraw is set) to the window, each
// canvas pixel as a square of scale x scale window pixels; only the given
// columns can differ.
void present(RowSpan rows, bool redraw) {
    SDL_Surface* surface = SDL_GetWindowSurface(state.window);
    if (surface == nullptr) {
        return;
    }
    const int s = state.scale;
    const int w = std::min(surface->w / s, WINDOW_WIDTH);
    const int h = std::min(surface->h / s, WINDOW_HEIGHT);
    rows.first = std::max(rows.first, 0);
    rows.last = std::min(rows.last, h - 1);
    const int x0 = redraw ? 0 : std::max(rows.left, 0);
    const int x1 = redraw ? w - 1 : std::min(rows.right, w - 1);
    if (rows.empty() || x0 > x1) {
        return;
    }
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
        return;
    }
    const Uint32 format = surface->format->format;
    const std::size_t bytes = surface->format->BytesPerPixel;
    auto* dstBase = static_cast<std::uint8_t*>(surface->pixels);
    const std::size_t pitch = static_cast<std::size_t>(surface->pitch);
    const int n = x1 - x0 + 1;  // canvas pixels a row sends
    const std::size_t rowBytes = static_cast<std::size_t>(n) * s * bytes;
    const bool rgb = format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
    const bool bgr = format == SDL_PIXELFORMAT_BGR888 || format == SDL_PIXELFORMAT_ABGR8888;

    // One window row is made here first, then compared with what the
    // window shows: drawing often puts back the pixels it cleared in the
    // same pass, and such rows need not be sent again.
    static std::vector<std::uint32_t> wide;
    static std::vector<std::uint8_t> narrow;
    wide.resize((rowBytes + 3) / 4);
    // Runs of rows that changed, in window pixels.
    static std::vector<SDL_Rect> runs;
    runs.clear();
    for (int y = rows.first; y <= rows.last; ++y) {
        const std::uint32_t* from = shownRow(y) + x0;
        if (rgb) {
            // The usual X11 visual: 0xAARRGGBB; swap red and blue.
            expandRow(s, from, wide.data(), n, [](std::uint32_t p) {
                return 0xFF000000u | ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu);
            });
        } else if (bgr) {
            // Same layout as the canvas.
            expandRow(s, from, wide.data(), n, [](std::uint32_t p) { return p | 0xFF000000u; });
        } else {
            // Any other visual: let SDL convert (the canvas is ABGR8888 with
            // alpha 0, which SDL ignores when the target has no alpha).
            narrow.resize(static_cast<std::size_t>(n) * bytes);
            SDL_ConvertPixels(n, 1, SDL_PIXELFORMAT_XBGR8888, from, WINDOW_WIDTH * 4, format, narrow.data(),
                              static_cast<int>(narrow.size()));
            auto* out = reinterpret_cast<std::uint8_t*>(wide.data());
            for (int x = 0; x < n; ++x) {
                for (int k = 0; k < s; ++k) {
                    std::memcpy(out + (static_cast<std::size_t>(x) * s + k) * bytes, &narrow[x * bytes], bytes);
                }
            }
        }
        std::uint8_t* to = dstBase + static_cast<std::size_t>(y) * s * pitch + static_cast<std::size_t>(x0) * s * bytes;
        if (!redraw && std::memcmp(to, wide.data(), rowBytes) == 0) {
            continue;
        }
        for (int k = 0; k < s; ++k) {
            std::memcpy(to + k * pitch, wide.data(), rowBytes);
        }
        if (!runs.empty() && runs.back().y + runs.back().h == y * s) {
            runs.back().h += s;
        } else {
            runs.push_back(SDL_Rect{x0 * s, y * s, n * s, s});
        }
    }
    if (SDL_MUSTLOCK(surface)) {
        SDL_UnlockSurface(surface);
    }
    if (!runs.empty()) {
        SDL_UpdateWindowSurfaceRects(state.window, runs.data(), static_cast<int>(runs.size()));
    }
}

// Show a frame if the image changed (or the window needs one) and a frame
// is due. True when it talked to X, which takes a while.
bool serveFrame(std::uint64_t nowNs) {
    const RowSpan change = takeShownChange();
    if (!change.empty()) {
        state.pendingRows.widen(change);
        state.framePending = true;
    }
    if (state.surfaceLost) {
        state.pendingRows = RowSpan{0, WINDOW_HEIGHT - 1};
        state.framePending = true;
    }
    if (state.framePending && nowNs >= state.nextFrameNs) {
        present(state.pendingRows, state.surfaceLost);
        if (state.exposed && !state.surfaceLost) {
            SDL_UpdateWindowSurface(state.window);
        }
        // Waiting for X may have brought events in: Xlib queued them all,
        // and eventsToRead finds them there.
        state.pendingRows = NO_CHANGE;
        state.framePending = false;
        state.surfaceLost = false;
        state.exposed = false;
        // Keep the frame rhythm when a frame came a little late; start a
        // new rhythm after a pause.
        state.nextFrameNs += state.frameNs;
        if (state.nextFrameNs <= nowNs) {
            state.nextFrameNs = nowNs + state.frameNs;
        }
        return true;
    }
    if (state.exposed) {
        // Our pixels are still in the surface; only the window lost them.
        SDL_UpdateWindowSurface(state.window);
        state.exposed = false;
        return true;
    }
    return false;
}

std::int16_t clamp16(long v) {
    if (v < INT16_MIN) return INT16_MIN;
    if (v > INT16_MAX) return INT16_MAX;
    return static_cast<std::int16_t>(v);
}

std::uint8_t mouseFlags() {
    std::uint8_t flags = 0;
    const SDL_Keymod mod = SDL_GetModState();
    if (mod & KMOD_CTRL) flags |= MOUSE_FLAG_CTRL;
    if (mod & KMOD_SHIFT) flags |= MOUSE_FLAG_SHIFT;
    if (state.buttons & SDL_BUTTON_LMASK) flags |= MOUSE_FLAG_LEFT;
    if (state.buttons & SDL_BUTTON_MMASK) flags |= MOUSE_FLAG_MIDDLE;
    if (state.buttons & SDL_BUTTON_RMASK) flags |= MOUSE_FLAG_RIGHT;
    return flags;
}

void pushMouse(std::uint32_t kind, long x, long y, long wheel = 0) {
    MouseMessage m{};
    m.kind = kind;
    m.flags = mouseFlags();
    m.x = clamp16(windowToCanvas(static_cast<int>(x), state.scale));
    m.y = clamp16(windowToCanvas(static_cast<int>(y), state.scale));
    m.wheel = clamp16(wheel);
    pushMouseMessage(m);
}

void mouseButton(const SDL_MouseButtonEvent& e, bool down) {
    std::uint32_t kind = 0;
    switch (e.button) {
    case SDL_BUTTON_LEFT: kind = down ? MOUSE_LEFT_DOWN : MOUSE_LEFT_UP; break;
    case SDL_BUTTON_RIGHT: kind = down ? MOUSE_RIGHT_DOWN : MOUSE_RIGHT_UP; break;
    case SDL_BUTTON_MIDDLE: kind = down ? MOUSE_MIDDLE_DOWN : MOUSE_MIDDLE_UP; break;
    default: return;
    }
    // The flags tell the buttons as they are after this event.
    if (down) {
        state.buttons |= SDL_BUTTON(e.button);
    } else {
        state.buttons &= ~SDL_BUTTON(e.button);
    }
    pushMouse(kind, e.x, e.y);
}

[[noreturn]] void quitNow() {
    closeWindow();
    std::exit(0);
}

void readHeldKeys();

// Read every waiting window event.
void pumpEvents() {
    state.eventsMayWait = false;
    state.lastPumpNs = monotonicNs();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            quitNow();
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_CLOSE: quitNow();
            case SDL_WINDOWEVENT_EXPOSED: state.exposed = true; break;
            case SDL_WINDOWEVENT_FOCUS_LOST: state.focusLost = true; break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESTORED: state.surfaceLost = true; break;
            default: break;
            }
            break;
        case SDL_MOUSEMOTION:
            state.buttons = e.motion.state;
            pushMouse(MOUSE_MOVE, e.motion.x, e.motion.y);
            break;
        case SDL_MOUSEBUTTONDOWN: mouseButton(e.button, true); break;
        case SDL_MOUSEBUTTONUP: mouseButton(e.button, false); break;
        case SDL_MOUSEWHEEL: {
            // One notch is 120, positive away from the user.
            long wheel = std::lround(e.wheel.preciseY * 120.0f);
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) wheel = -wheel;
            pushMouse(MOUSE_WHEEL, e.wheel.mouseX, e.wheel.mouseY, wheel);
            break;
        }
        default: break;
        }
    }
    readHeldKeys();
}

SDL_Scancode scancodeOf(PhysicalKey key) {
    switch (key) {
    case PhysicalKey::Escape: return SDL_SCANCODE_ESCAPE;
    case PhysicalKey::W: return SDL_SCANCODE_W;
    case PhysicalKey::E: return SDL_SCANCODE_E;
    case PhysicalKey::D: return SDL_SCANCODE_D;
    case PhysicalKey::C: return SDL_SCANCODE_C;
    case PhysicalKey::S: return SDL_SCANCODE_S;
    case PhysicalKey::X: return SDL_SCANCODE_X;
    case PhysicalKey::Z: return SDL_SCANCODE_Z;
    case PhysicalKey::A: return SDL_SCANCODE_A;
    case PhysicalKey::Q: return SDL_SCANCODE_Q;
    case PhysicalKey::P: return SDL_SCANCODE_P;
    case PhysicalKey::Up: return SDL_SCANCODE_UP;
    case PhysicalKey::Down: return SDL_SCANCODE_DOWN;
    case PhysicalKey::Left: return SDL_SCANCODE_LEFT;
    case PhysicalKey::Right: return SDL_SCANCODE_RIGHT;
    case PhysicalKey::Keypad1: return SDL_SCANCODE_KP_1;
    case PhysicalKey::Keypad2: return SDL_SCANCODE_KP_2;
    case PhysicalKey::Keypad3: return SDL_SCANCODE_KP_3;
    case PhysicalKey::Keypad4: return SDL_SCANCODE_KP_4;
    case PhysicalKey::Keypad6: return SDL_SCANCODE_KP_6;
    case PhysicalKey::Keypad7: return SDL_SCANCODE_KP_7;
    case PhysicalKey::Keypad8: return SDL_SCANCODE_KP_8;
    case PhysicalKey::Keypad9: return SDL_SCANCODE_KP_9;
    }
    return SDL_SCANCODE_UNKNOWN;
}

bool physicalKeyHeld(PhysicalKey key) {
    int count = 0;
    const Uint8* keys = SDL_GetKeyboardState(&count);
    const SDL_Scancode code = scancodeOf(key);
    return keys != nullptr && code > 0 && code < count && keys[code] != 0;
}

// SDL's key state only changes while events are read, so the game keys
// are worked out then, and the menus' and the game's many key questions
// between two readings cost a bit test each.
void readHeldKeys() {
    std::uint32_t held = 0;
    for (int k = 0; k <= static_cast<int>(Key::P); ++k) {
        if (anyBoundKeyHeld(static_cast<Key>(k), physicalKeyHeld)) held |= 1u << k;
    }
    state.heldKeys = held;
}

// The scale the window opens at: the one asked for, or the largest that
// fits the usable area of the display the window opens on.
int chooseScale() {
    if (state.requestedScale != FITTING_WINDOW_SCALE) {
        return state.requestedScale;
    }
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 && SDL_GetDisplayBounds(0, &usable) != 0) {
        return MIN_WINDOW_SCALE;
    }
    return fittingScale(usable.w, usable.h);
}

void stopVideo() {
    signalNote.stop();
    xWatch.stop();
    state.x11 = nullptr;
    if (state.window != nullptr) {
        SDL_DestroyWindow(state.window);
        state.window = nullptr;
    }
    if (state.videoStarted) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        state.videoStarted = false;
    }
}

// Only drivers that show a real window. Left alone, SDL falls back to its
// offscreen driver when there is no display, and the game would run unseen.
// An SDL_VIDEODRIVER set in the environment still wins.
void chooseVideoDrivers() {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // Without WAYLAND_DISPLAY the Wayland probe can only fail, noisily.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, wayland != nullptr && *wayland != 0 ? "x11,wayland" : "x11");
}

// SDL opens an X input method, and reading the locale's table of compose
// sequences for it takes a good part of the start-up (and half a megabyte).
// The game reads keys by their position and never takes text, so the input
// method gets an empty table, unless the player names one.
void skipComposeTable() { setenv("XCOMPOSEFILE", "/dev/null", 0); }

}  // namespace

bool openWindow(int width, int height, int /*flags*/) {
    if (state.window != nullptr) {
        return true;
    }
    lastError.clear();
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    chooseVideoDrivers();
    skipComposeTable();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        lastError = std::string("cannot open the game window: no display (is DISPLAY set?): ") + SDL_GetError();
        return false;
    }
    state.videoStarted = true;
    signalNote.start();
    if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) {
        // Our own pixels go straight to the window through X shared memory,
        // no OpenGL (faster and far smaller here). Other drivers may have no
        // window framebuffer of their own and keep SDL's default.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }

    std::string fontError;
    if (!openFont(&fontError)) {
        lastError = "cannot open the game window: " + (fontError.empty() ? std::string("no usable font") : fontError);
        stopVideo();
        return false;
    }

    const std::string title = programName();
    state.scale = chooseScale();
    state.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    width * state.scale, height * state.scale, SDL_WINDOW_SHOWN);
    if (state.window == nullptr) {
        lastError = std::string("cannot open the game window: ") + SDL_GetError();
        closeFont();
        stopVideo();
        return false;
    }
    setIcon(state.window);
    // Keys are read by position only; no text input, no input method.
    SDL_StopTextInput();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    state.x11 = SDL_GetWindowWMInfo(state.window, &info) && info.subsystem == SDL_SYSWM_X11 ? info.info.x11.display
                                                                                            : nullptr;
    if (state.x11 != nullptr) {
        xWatch.start(ConnectionNumber(state.x11));
    }
    state.eventsMayWait = true;  // the window's first events are on their way

    state.frameNs = NS_PER_S / static_cast<std::uint64_t>(refreshRate(state.window));
    state.framePending = false;
    state.exposed = false;
    state.surfaceLost = false;
    state.buttons = 0;
    state.focusLost = false;
    readHeldKeys();
    resetCanvas();
    clearMouseQueue();
    takeShownChange();
    state.pendingRows = NO_CHANGE;
    present(RowSpan{0, WINDOW_HEIGHT - 1}, true);  // the window starts black
    state.nextFrameNs = monotonicNs() + state.frameNs;

    sdlsound::openDevice();
    return true;
}

const std::string& windowError() { return lastError; }

void closeWindow() {
    if (state.window != nullptr) {
        closeFont();
        clearMouseQueue();
    }
    stopVideo();
    // After the window has gone: closing the audio may wait for SDL's
    // device watcher.
    sdlsound::closeDevice();
    SDL_Quit();
}

bool keyDown(Key key) {
    if (state.window == nullptr) {
        return false;
    }
    return (state.heldKeys >> static_cast<int>(key)) & 1u;
}

bool takeFocusLost() {
    const bool lost = state.focusLost;
    state.focusLost = false;
    return lost;
}

void setWindowScale(int scale) { state.requestedScale = scale; }

bool windowShown() { return true; }

std::uint32_t tickCount() { return static_cast<std::uint32_t>(monotonicNs() / NS_PER_MS); }

std::int64_t elapsedMs() { return static_cast<std::int64_t>((monotonicNs() - processStartNs) / NS_PER_MS); }

// Whether the window's events must be read now; look: ask the X
// connection when nothing else tells.
bool eventsToRead(std::uint64_t nowNs, bool look) {
    if (state.x11 == nullptr || signalNote.take()) {
        return true;
    }
    if (state.eventsMayWait || QLength(state.x11) > 0) {
        state.lastInputNs = nowNs;
        return true;
    }
    const std::uint64_t upkeep = nowNs - state.lastInputNs < X_AFTER_INPUT_NS ? X_UPKEEP_AFTER_INPUT_NS : X_UPKEEP_NS;
    if (nowNs - state.lastPumpNs >= upkeep) {
        return true;
    }
    if (look && xWatch.inputBefore(0, nowNs)) {
        state.lastInputNs = nowNs;
        return true;
    }
    return false;
}

std::uint32_t idleUntil(std::uint32_t since, std::uint32_t n, std::uint32_t /*passes*/) {
    bool slept = false;  // a sleep in this call watched the X connection
    std::uint64_t nowNs = monotonicNs();
    for (;;) {
        if (state.window != nullptr) {
            // Events are read before returning; a pass that sleeps wakes
            // as soon as some arrive.
            const bool leaving = static_cast<std::uint32_t>(nowNs / NS_PER_MS) - since >= n;
            if (eventsToRead(nowNs, leaving && !slept)) {
                pumpEvents();
                nowNs = monotonicNs();
            }
            if (serveFrame(nowNs)) {
                nowNs = monotonicNs();
            }
        }
        const std::uint64_t nowMs = nowNs / NS_PER_MS;
        const std::uint32_t passed = static_cast<std::uint32_t>(nowMs) - since;
        if (passed >= n) {
            return static_cast<std::uint32_t>(nowMs);
        }
        // The tick counter reaches since + n at the start of that millisecond.
        std::uint64_t wake = (nowMs + (n - passed)) * NS_PER_MS;
        if (state.window != nullptr) {
            if (state.framePending && state.nextFrameNs < wake) {
                wake = state.nextFrameNs;
            }
            if (wake > nowNs + MAX_SLEEP_NS) {
                wake = nowNs + MAX_SLEEP_NS;
            }
        }
        if (state.x11 != nullptr) {
            slept = true;
            if (xWatch.inputBefore(wake, nowNs)) {
                state.eventsMayWait = true;
            }
        } else {
            sleepUntilNs(wake);
        }
        nowNs = monotonicNs();
    }
}
