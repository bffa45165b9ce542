// The SDL2 window: opening and closing it, frames scaled to it, its scale, its icon and its name.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <X11/Xutil.h>

#include "../backend.h"
#include "../display_conf.h"
#include "../icon.h"
#include "../scale.h"
#include "../screensaver.h"
#include "../text.h"
#include "../video.h"
#include "joystick.h"
#include "sdl_sound.h"
#include "sdl_window.h"
#include "wayland.h"

namespace sdlwindow {
WindowState state;
}  // namespace sdlwindow

using namespace sdlwindow;

namespace {

std::string lastError;

// The display's name, kept for the line said when its connection is lost.
char displayName[256] = "";

// Called by Xlib, on the thread that found the X server gone (closed, or
// its connection broken). Nothing of the game can go on without it, and
// Xlib would end the process with exit() once this returns, which runs
// destructors while other threads (SDL's, or one closing the sound device)
// still work. So: one line, and the process ends at once with code 1. A
// score or an option that was due has been saved already.
int onDisplayLost(Display*) {
    char line[400];
    const int length =
        std::snprintf(line, sizeof line, "snake3: lost the connection to the display %s; the game ends\n", displayName);
    if (length > 0) {
        (void)!write(STDERR_FILENO, line, std::min(static_cast<std::size_t>(length), sizeof line - 1));
    }
    _Exit(1);
}

// What openWindow says when no display opens: which one it tried.
std::string noDisplay() {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == 0) {
        return "cannot open the game window: no display (DISPLAY is not set): ";
    }
    return std::string("cannot open the game window: cannot open the display ") + display + ": ";
}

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

// One canvas row (0x00BBGGRR) enlarged: each pixel repeated scale times.
template <int Scale>
void expandRow(const std::uint32_t* src, std::uint32_t* dst, int width) {
    for (int x = 0; x < width; ++x) {
        const std::uint32_t p = src[x];
        for (int k = 0; k < Scale; ++k) {
            dst[x * Scale + k] = p;
        }
    }
}

void expandRow(int scale, const std::uint32_t* src, std::uint32_t* dst, int width) {
    switch (scale) {
    case 1: std::memcpy(dst, src, static_cast<std::size_t>(width) * 4); break;
    case 2: expandRow<2>(src, dst, width); break;
    case 3: expandRow<3>(src, dst, width); break;
    default: expandRow<4>(src, dst, width); break;
    }
}

// How the picture is smoothed along one axis, for each window pixel: the
// two canvas pixels it lies between and the second one's weight (0 to
// 256). Sharp bilinear: the canvas is first enlarged pixel for pixel by a
// whole factor, and that is then smoothed to the final size, so that only
// the window pixels on an edge between two canvas pixels are blended.
struct Axis {
    std::vector<int> first;
    std::vector<int> second;
    std::vector<std::uint32_t> weight;

    // Called by present for the picture's size on this axis: the table is
    // made again only when that size changed (it depends on nothing else).
    void fit(int shown, int size) {
        if (first.size() != static_cast<std::size_t>(shown)) build(shown, size);
    }

    void build(int shown, int size) {
        const int factor = sharpFactor(shown, size);
        const int enlarged = size * factor;
        first.resize(static_cast<std::size_t>(shown));
        second.resize(static_cast<std::size_t>(shown));
        weight.resize(static_cast<std::size_t>(shown));
        for (int o = 0; o < shown; ++o) {
            // The enlarged picture's pixel under this window pixel's centre.
            const double t = (o + 0.5) * enlarged / shown - 0.5;
            int i = static_cast<int>(std::floor(t));
            double f = t - i;
            if (i < 0) {
                i = 0;
                f = 0;
            }
            if (i >= enlarged - 1) {
                i = enlarged - 1;
                f = 0;
            }
            const int a = i / factor;
            const int b = std::min(i + 1, enlarged - 1) / factor;
            first[o] = a;
            second[o] = b;
            weight[o] = a == b ? 0 : static_cast<std::uint32_t>(std::lround(f * 256));
        }
    }
};

Axis columns;
Axis rowsAxis;

// p and q mixed, q by w / 256.
inline std::uint32_t mix(std::uint32_t p, std::uint32_t q, std::uint32_t w) {
    if (w == 0) return p;
    const std::uint32_t v = 256 - w;
    const std::uint32_t rb = (((p & 0xFF00FFu) * v + (q & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
    const std::uint32_t g = (((p & 0xFF00u) * v + (q & 0xFF00u) * w) >> 8) & 0xFF00u;
    return rb | g;
}

// Window row oy of the smoothed picture, columns ox0 to ox0 + n - 1 of it.
void smoothRow(int oy, int ox0, int n, std::uint32_t* dst) {
    const std::uint32_t* upper = shownRow(rowsAxis.first[oy]);
    const std::uint32_t* lower = shownRow(rowsAxis.second[oy]);
    const std::uint32_t wy = rowsAxis.weight[oy];
    for (int i = 0; i < n; ++i) {
        const int ox = ox0 + i;
        const int a = columns.first[ox];
        const int b = columns.second[ox];
        const std::uint32_t wx = columns.weight[ox];
        const std::uint32_t top = mix(upper[a], upper[b], wx);
        dst[i] = wy == 0 ? top : mix(top, mix(lower[a], lower[b], wx), wy);
    }
}

// Over X, frames of up to this many bytes go to the window as plain image
// requests that are sent and not waited for. SDL's own update waits for the
// X server to finish every frame (its shared memory must not change
// meanwhile), and that wait cost a second wake-up per frame.
constexpr std::size_t X_UNWAITED_FRAME_BYTES = 512 * 1024;

// Sends runs of the window surface's pixels to the X window with
// XPutImage: Xlib copies them into its request buffer, so the surface may
// change at once. False when the window's visual does not take the
// surface's pixels as they are; SDL's own update is used then.
bool putUnwaited(SDL_Surface* surface, const std::vector<SDL_Rect>& runs) {
    if (state.x11 == nullptr || state.x11Gc == nullptr || surface->format->BytesPerPixel != 4 ||
        (state.x11Depth != 24 && state.x11Depth != 32)) {
        return false;
    }
    XImage* image = XCreateImage(state.x11, state.x11Visual, static_cast<unsigned>(state.x11Depth), ZPixmap, 0,
                                 static_cast<char*>(surface->pixels), static_cast<unsigned>(surface->w),
                                 static_cast<unsigned>(surface->h), 32, surface->pitch);
    if (image == nullptr) {
        return false;
    }
    for (const SDL_Rect& r : runs) {
        XPutImage(state.x11, state.x11Window, state.x11Gc, image, r.x, r.y, r.x, r.y, static_cast<unsigned>(r.w),
                  static_cast<unsigned>(r.h));
    }
    image->data = nullptr;  // the surface's, not ours to free
    XDestroyImage(image);
    XFlush(state.x11);
    return true;
}

// The whole factor the picture is shown at, or 0 when it is smoothed.
int wholeFactorOf(const View& view) {
    for (int k = 1; k <= MAX_WINDOW_SCALE; ++k) {
        if (view.width == WINDOW_WIDTH * k && view.height == WINDOW_HEIGHT * k) return k;
    }
    return 0;
}

// Where the picture lies in a window surface of this size.
View viewFor(int width, int height) {
    const bool fullscreen = (SDL_GetWindowFlags(state.window) & SDL_WINDOW_FULLSCREEN) != 0;
    return centredView(width, height, fullscreen && state.wholeFactorsOnly);
}

// Called by windowImage: frames stop going past SDL's Wayland
// driver (their memory could not be had); SDL's window surface from now on.
void leaveWayland() {
    sdlwayland::stop();
    stopConnectionWatch();
    state.wayland = false;
    state.eventsMayWait = true;
}

// Called by present: the image the window shows, ours on Wayland, else SDL's window surface.
SDL_Surface* windowImage() {
    if (state.wayland) {
        if (SDL_Surface* image = sdlwayland::image(state.window)) return image;
        leaveWayland();
    }
    return SDL_GetWindowSurface(state.window);
}

// The canvas as a smoothed picture last showed it, so that present smooths
// again only the pixels of each row that really changed: the change it is
// given is one rectangle around everything a pass drew (in play, the snake
// and the panel far apart), and smoothing costs about a hundred times
// comparing. Empty until the picture is first smoothed.
std::vector<std::uint32_t> smoothedCanvas;

// A row's changed canvas columns; empty when left > right.
struct Span {
    int left = 0;
    int right = -1;
};

// Called by present, smoothing: the columns of canvas row y, within from to
// to, that differ from smoothedCanvas, which takes them.
Span takeRowChange(int y, int from, int to) {
    const std::uint32_t* now = shownRow(y);
    std::uint32_t* was = smoothedCanvas.data() + static_cast<std::size_t>(y) * WINDOW_WIDTH;
    Span span;
    int x = from;
    while (x <= to && now[x] == was[x]) ++x;
    if (x > to) {
        return span;
    }
    int last = to;
    while (now[last] == was[last]) --last;
    std::memcpy(was + x, now + x, static_cast<std::size_t>(last - x + 1) * 4);
    span.left = x;
    span.right = last;
    return span;
}

// Called by present and serveFrame: the window shows all of its image again.
void showWhole() {
    if (state.wayland) {
        sdlwayland::showAgain();
    } else {
        SDL_UpdateWindowSurface(state.window);
    }
}

// Copy the rows of the shown image that differ from what the window shows
// (all of them, on a black window, when redraw is set or the window's size
// changed) to the window, enlarged or smoothed to the picture's place in
// it; only the given columns can differ.
void present(RowSpan rows, bool redraw) {
    SDL_Surface* surface = windowImage();
    if (surface == nullptr) {
        return;
    }
    const View view = viewFor(surface->w, surface->h);
    const int factor = wholeFactorOf(view);
    if (!(view == state.view) || redraw) {
        redraw = true;
        state.view = view;
        rows = RowSpan{0, WINDOW_HEIGHT - 1};
    }
    if (factor == 0) {
        columns.fit(view.width, WINDOW_WIDTH);
        rowsAxis.fit(view.height, WINDOW_HEIGHT);
    }
    if (rows.empty() || (!redraw && rows.left > rows.right)) {
        return;
    }
    // The window pixels that can change: the changed canvas pixels' own,
    // and, when smoothed, their neighbours that blend with them.
    int oy0 = 0;
    int oy1 = 0;
    int ox0 = 0;
    int ox1 = 0;
    // Smoothed, the first and last window pixel that canvas pixel p can blend into.
    auto lowEdge = [](int p, int shown, int size) {
        return static_cast<int>(static_cast<std::int64_t>(p) * shown / size) - 2;
    };
    auto highEdge = [](int p, int shown, int size) {
        return static_cast<int>((static_cast<std::int64_t>(p + 1) * shown + size - 1) / size) + 1;
    };
    if (factor != 0) {
        oy0 = rows.first * factor;
        oy1 = (rows.last + 1) * factor - 1;
        ox0 = redraw ? 0 : rows.left * factor;
        ox1 = redraw ? view.width - 1 : (rows.right + 1) * factor - 1;
    } else {
        oy0 = lowEdge(rows.first, view.height, WINDOW_HEIGHT);
        oy1 = highEdge(rows.last, view.height, WINDOW_HEIGHT);
        ox0 = redraw ? 0 : lowEdge(rows.left, view.width, WINDOW_WIDTH);
        ox1 = redraw ? view.width - 1 : highEdge(rows.right, view.width, WINDOW_WIDTH);
    }
    // Only what lies on the surface.
    oy0 = std::max({oy0, 0, -view.y});
    oy1 = std::min({oy1, view.height - 1, surface->h - 1 - view.y});
    ox0 = std::max({ox0, 0, -view.x});
    ox1 = std::min({ox1, view.width - 1, surface->w - 1 - view.x});
    if (oy0 > oy1 || ox0 > ox1) {
        return;
    }
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
        return;
    }
    const Uint32 format = surface->format->format;
    const std::size_t bytes = surface->format->BytesPerPixel;
    auto* dstBase = static_cast<std::uint8_t*>(surface->pixels);
    const std::size_t pitch = static_cast<std::size_t>(surface->pitch);
    if (redraw) {
        // Black everywhere the picture does not cover.
        for (int y = 0; y < surface->h; ++y) {
            std::memset(dstBase + static_cast<std::size_t>(y) * pitch, 0, static_cast<std::size_t>(surface->w) * bytes);
        }
    }
    // Smoothed, the canvas columns that changed in each row of the change
    // (all of them on a redraw).
    static std::vector<Span> rowChange;
    const bool narrow = factor == 0 && !redraw && smoothedCanvas.size() == WINDOW_WIDTH * WINDOW_HEIGHT;
    if (factor == 0 && !narrow) {
        smoothedCanvas.resize(static_cast<std::size_t>(WINDOW_WIDTH) * WINDOW_HEIGHT);
        for (int y = 0; y < WINDOW_HEIGHT; ++y) {
            std::memcpy(smoothedCanvas.data() + static_cast<std::size_t>(y) * WINDOW_WIDTH, shownRow(y),
                        static_cast<std::size_t>(WINDOW_WIDTH) * 4);
        }
    } else if (factor != 0) {
        smoothedCanvas.clear();  // outdated from now on
    }
    if (narrow) {
        rowChange.assign(WINDOW_HEIGHT, Span{});
        for (int y = rows.first; y <= rows.last; ++y) {
            rowChange[y] = takeRowChange(y, rows.left, rows.right);
        }
    }
    const int n = ox1 - ox0 + 1;  // window pixels a row sends at most
    const std::size_t rowBytes = static_cast<std::size_t>(n) * bytes;
    const bool rgb = format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
    const bool bgr = format == SDL_PIXELFORMAT_BGR888 || format == SDL_PIXELFORMAT_ABGR8888;

    // One window row is made here first, then compared with what the
    // window shows: drawing often puts back the pixels it cleared in the
    // same pass, and such rows need not be sent again.
    static std::vector<std::uint32_t> line;
    static std::vector<std::uint32_t> wide;
    line.resize(static_cast<std::size_t>(n + MAX_WINDOW_SCALE));
    wide.resize((rowBytes + 3) / 4);
    // Runs of rows that changed, in window pixels.
    static std::vector<SDL_Rect> runs;
    runs.clear();
    std::size_t sent = 0;  // bytes in the runs
    int lineOf = -1;       // the canvas row in line, when enlarged
    for (int oy = oy0; oy <= oy1; ++oy) {
        int x0 = ox0;  // this row's window pixels that can change: count from x0
        int count = n;
        if (narrow) {
            Span span = rowChange[rowsAxis.first[oy]];
            const Span& lower = rowChange[rowsAxis.second[oy]];
            if (span.left > span.right) {
                span = lower;
            } else if (lower.left <= lower.right) {
                span.left = std::min(span.left, lower.left);
                span.right = std::max(span.right, lower.right);
            }
            if (span.left > span.right) {
                continue;
            }
            x0 = std::max(ox0, lowEdge(span.left, view.width, WINDOW_WIDTH));
            count = std::min(ox1, highEdge(span.right, view.width, WINDOW_WIDTH)) - x0 + 1;
            if (count <= 0) {
                continue;
            }
        }
        const std::size_t spanBytes = static_cast<std::size_t>(count) * bytes;
        if (factor != 0) {
            const int y = oy / factor;
            if (y != lineOf) {
                // Columns ox0 to ox1 start on a canvas pixel's first window pixel.
                expandRow(factor, shownRow(y) + ox0 / factor, line.data(), (n + factor - 1) / factor);
                lineOf = y;
            }
        } else {
            smoothRow(oy, x0, count, line.data());
        }
        if (rgb) {
            // The usual X11 visual: 0xAARRGGBB; swap red and blue.
            for (int i = 0; i < count; ++i) {
                const std::uint32_t p = line[i];
                wide[i] = 0xFF000000u | ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu);
            }
        } else if (bgr) {
            // Same layout as the canvas.
            for (int i = 0; i < count; ++i) wide[i] = line[i] | 0xFF000000u;
        } else {
            // Any other visual: let SDL convert (the canvas is ABGR8888 with
            // alpha 0, which SDL ignores when the target has no alpha).
            SDL_ConvertPixels(count, 1, SDL_PIXELFORMAT_XBGR8888, line.data(), count * 4, format, wide.data(),
                              static_cast<int>(spanBytes));
        }
        std::uint8_t* to = dstBase + static_cast<std::size_t>(view.y + oy) * pitch +
                           static_cast<std::size_t>(view.x + x0) * bytes;
        if (!redraw && std::memcmp(to, wide.data(), spanBytes) == 0) {
            continue;
        }
        std::memcpy(to, wide.data(), spanBytes);
        sent += spanBytes;
        if (!runs.empty() && runs.back().y + runs.back().h == view.y + oy && runs.back().x == view.x + x0 &&
            runs.back().w == count) {
            runs.back().h += 1;
        } else {
            runs.push_back(SDL_Rect{view.x + x0, view.y + oy, count, 1});
        }
    }
    if (SDL_MUSTLOCK(surface)) {
        SDL_UnlockSurface(surface);
    }
    if (redraw) {
        showWhole();
        return;
    }
    if (runs.empty()) {
        return;
    }
    if (state.wayland) {
        int left = runs.front().x;
        int right = left + runs.front().w - 1;
        for (const SDL_Rect& r : runs) {
            left = std::min(left, r.x);
            right = std::max(right, r.x + r.w - 1);
        }
        sdlwayland::send(left, runs.front().y, right, runs.back().y + runs.back().h - 1);
        return;
    }
    if (sent > X_UNWAITED_FRAME_BYTES || !putUnwaited(surface, runs)) {
        SDL_UpdateWindowSurfaceRects(state.window, runs.data(), static_cast<int>(runs.size()));
    }
}

// The window's size when it is not in full screen: at the scale asked
// for, or the largest that fits the usable area of the display it opens on.
View chooseWindowSize() {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 && SDL_GetDisplayBounds(0, &usable) != 0) {
        usable = SDL_Rect{0, 0, 0, 0};
    }
    bool tooLarge = false;
    const View view = windowView(state.requestedScale, usable.w, usable.h, &tooLarge);
    if (tooLarge) {
        std::fprintf(stderr, "snake3: scale %d makes a %d x %d window, which does not fit the screen (%d x %d usable)\n",
                     state.requestedScale, view.width, view.height, usable.w, usable.h);
    }
    return view;
}

// SDL 2.26 keeps the X server's screen saver suspended after
// SDL_EnableScreenSaver when there is no D-Bus session (it asks D-Bus
// first, and stops when D-Bus has nothing to undo). The suspension is ended
// here, through the same library SDL loaded for it; a second end is a
// no-op for the server.
void releaseXScreenSaver() {
    if (state.x11 == nullptr) {
        return;
    }
    void* library = dlopen("libXss.so.1", RTLD_LAZY | RTLD_NOLOAD);
    if (library == nullptr) {
        return;  // SDL never suspended it that way
    }
    using Suspend = void (*)(Display*, Bool);
    const auto suspend = reinterpret_cast<Suspend>(dlsym(library, "XScreenSaverSuspend"));
    if (suspend != nullptr) {
        suspend(state.x11, False);
    }
    dlclose(library);
}

void stopVideo() {
    stopSignalNote();
    stopConnectionWatch();
    sdlwayland::stop();
    state.wayland = false;
    if (state.x11 != nullptr && state.x11Gc != nullptr) {
        XFreeGC(state.x11, state.x11Gc);
    }
    state.x11Gc = nullptr;
    state.x11Visual = nullptr;
    state.x11Window = 0;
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

// Show a frame if the image changed (or the window needs one) and a frame
// is due. True when it talked to X, which takes a while.
bool sdlwindow::serveFrame(std::uint64_t nowNs) {
    const RowSpan change = takeShownChange();
    if (!change.empty()) {
        state.pendingRows.widen(change);
    }
    if (state.surfaceLost) {
        state.pendingRows = RowSpan{0, WINDOW_HEIGHT - 1};
    }
    if (!state.shown) {
        return false;  // nothing to show it on; the rows wait for the window to come back
    }
    if (!state.pendingRows.empty() && nowNs >= state.nextFrameNs) {
        present(state.pendingRows, state.surfaceLost);
        if (state.exposed && !state.surfaceLost) {
            showWhole();
        }
        // Waiting for X may have brought events in: Xlib queued them all,
        // and eventsToRead finds them there.
        state.pendingRows = NO_CHANGE;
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
        showWhole();
        state.exposed = false;
        return true;
    }
    return false;
}

bool openWindow(int /*width*/, int /*height*/, int /*flags*/) {
    if (state.window != nullptr) {
        return true;
    }
    lastError.clear();
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // The game keeps the screen saver away during play only (allowScreenSaver).
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // Full screen stays up when another window takes the focus; play pauses.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    chooseVideoDrivers();
    skipComposeTable();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        lastError = noDisplay() + SDL_GetError();
        return false;
    }
    state.videoStarted = true;
    startSignalNote();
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
    const View size = chooseWindowSize();
    state.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                                    size.height,
                                    SDL_WINDOW_SHOWN | (state.startFullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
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
    const bool described = SDL_GetWindowWMInfo(state.window, &info) == SDL_TRUE;
    state.x11 = described && info.subsystem == SDL_SYSWM_X11 ? info.info.x11.display : nullptr;
    if (state.x11 != nullptr) {
        // Installed once SDL's own set-up is done, so that nothing replaces it.
        std::snprintf(displayName, sizeof displayName, "%s", DisplayString(state.x11));
        XSetIOErrorHandler(onDisplayLost);
        startConnectionWatch(ConnectionNumber(state.x11));
        // Xlib waits before each write until the socket is three quarters
        // empty, which a frame of full-screen size outgrows: a second
        // wake-up a frame. The system's cap (wmem_max) may keep it smaller.
        const int sendBuffer = static_cast<int>(X_UNWAITED_FRAME_BYTES) * 2;
        setsockopt(ConnectionNumber(state.x11), SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
        state.x11Window = info.info.x11.window;
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(state.x11, state.x11Window, &attributes) != 0) {
            state.x11Visual = attributes.visual;
            state.x11Depth = attributes.depth;
            state.x11Gc = XCreateGC(state.x11, state.x11Window, 0, nullptr);
        }
    }
    if (described && info.subsystem == SDL_SYSWM_WAYLAND && sdlwayland::start(info.info.wl.display, info.info.wl.surface)) {
        // Our own frames, as over X: SDL makes no window surface then.
        state.wayland = true;
        startConnectionWatch(sdlwayland::connection());
    }
    state.eventsMayWait = true;  // the window's first events are on their way

    state.frameNs = NS_PER_S / static_cast<std::uint64_t>(refreshRate(state.window));
    state.exposed = false;
    state.surfaceLost = false;
    state.buttons = 0;
    state.focusLost = false;
    state.shown = true;
    state.inputCame = false;
    state.view = View{0, 0, 0, 0};  // the first present lays the picture out
    state.saverAllowed = true;
    state.saverBlocked = false;
    sdlpad::start();  // without pads when it can't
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
        sdlpad::stop();
        closeFont();
        clearMouseQueue();
    }
    stopVideo();
    // After the window has gone: closing the audio may wait for SDL's
    // device watcher.
    sdlsound::closeDevice();
    SDL_Quit();
}

void sdlwindow::toggleFullscreen() {
    const bool on = (SDL_GetWindowFlags(state.window) & SDL_WINDOW_FULLSCREEN) == 0;
    if (SDL_SetWindowFullscreen(state.window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        std::fprintf(stderr, "snake3: cannot switch to %s: %s\n", on ? "full screen" : "a window", SDL_GetError());
        return;
    }
    // The window's new size comes with its events; the picture is laid out
    // again for it then. Until then the old surface shows it as it was.
    state.surfaceLost = true;
    std::string error;
    if (!rememberFullscreen(displayConfPath(), on, &error)) {
        std::fprintf(stderr, "snake3: the display choice is not kept for the next run: %s\n", error.c_str());
    }
}

void sdlwindow::applyScreenSaver() {
    const bool block = !state.saverAllowed && state.shown;
    if (block == state.saverBlocked || state.window == nullptr) {
        return;
    }
    if (block) {
        SDL_DisableScreenSaver();
    } else {
        SDL_EnableScreenSaver();
        releaseXScreenSaver();
    }
    if (state.x11 != nullptr) {
        XFlush(state.x11);  // the game may sleep next, and the request would wait for its next event
    }
    state.saverBlocked = block;
}

void allowScreenSaver(bool allow) {
    state.saverAllowed = allow;
    applyScreenSaver();
}

void setWindowScale(int scale) { state.requestedScale = scale; }

void setFullscreen(bool fullscreen, bool wholeFactorsOnly) {
    state.startFullscreen = fullscreen;
    state.wholeFactorsOnly = wholeFactorsOnly;
}

bool windowShown() { return state.window == nullptr || state.shown; }
