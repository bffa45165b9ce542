// The X11 side of the SDL window on Linux: frames sent unwaited, the lost display, the screen saver's release, full screen with no window manager.
#include "x11.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <dlfcn.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include "../sdl/sdl_window.h"
#include "../translate.h"

namespace {

// The line that says a switch of the display failed, and why.
std::string cannotSwitch(bool on, const std::string& why) {
    return fill(tr(on ? N_("snake3: cannot switch to full screen: %s") : N_("snake3: cannot switch to a window: %s")),
                {why});
}

// The X server's connection, the window on it, and what frames sent past SDL need.
Display* display = nullptr;
Window window = 0;
Visual* visual = nullptr;
int depth = 0;
GC gc = nullptr;

// The display's name, kept for the line said when its connection is lost.
char displayName[256] = "";

// The window manager conventions' atoms (EWMH) that full screen reads.
Atom wmCheckAtom = None;
Atom wmStateAtom = None;
Atom wmFullscreenAtom = None;

// Full screen of our own placing, with no window manager: whether the
// window covers its display now, and its size before it did.
bool placed = false;
int windowedWidth = 0;
int windowedHeight = 0;

// A switch between window and full screen shows within this, or not at
// all: the window manager's answer, or the X server's placing of the window.
constexpr int SWITCH_WAIT_MS = 500;
// How long one look at the connection waits during that wait: Xlib may
// hold what came already, where a wait on the connection cannot see it.
constexpr int SWITCH_LOOK_MS = 5;

// Over X, frames of up to this many bytes go to the window as plain image
// requests that are sent and not waited for. SDL's own update waits for the
// X server to finish every frame (its shared memory must not change
// meanwhile), and that wait cost a second wake-up per frame.
constexpr std::size_t X_UNWAITED_FRAME_BYTES = 512 * 1024;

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

// Sends runs of the window surface's pixels to the X window with
// XPutImage: Xlib copies them into its request buffer, so the surface may
// change at once. False when the window's visual does not take the
// surface's pixels as they are; SDL's own update is used then.
bool putUnwaited(SDL_Surface* surface, const std::vector<SDL_Rect>& runs) {
    if (display == nullptr || gc == nullptr || surface->format->BytesPerPixel != 4 || (depth != 24 && depth != 32)) {
        return false;
    }
    XImage* image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0,
                                 static_cast<char*>(surface->pixels), static_cast<unsigned>(surface->w),
                                 static_cast<unsigned>(surface->h), 32, surface->pitch);
    if (image == nullptr) {
        return false;
    }
    for (const SDL_Rect& r : runs) {
        XPutImage(display, window, gc, image, r.x, r.y, r.x, r.y, static_cast<unsigned>(r.w),
                  static_cast<unsigned>(r.h));
    }
    image->data = nullptr;  // the surface's, not ours to free
    XDestroyImage(image);
    XFlush(display);
    return true;
}

class X11Sender : public sdlsystem::Sender {
public:
    SDL_Surface* image(SDL_Window* w) override { return sdlsystem::surfaceSender().image(w); }
    void send(SDL_Window* w, const std::vector<SDL_Rect>& runs, std::size_t bytes) override {
        SDL_Surface* surface = SDL_GetWindowSurface(w);
        if (surface == nullptr || bytes > X_UNWAITED_FRAME_BYTES || !putUnwaited(surface, runs)) {
            sdlsystem::surfaceSender().send(w, runs, bytes);
        }
    }
    void showWhole(SDL_Window* w) override { sdlsystem::surfaceSender().showWhole(w); }
};

X11Sender x11Sender;

// SDL 2.26 keeps the X server's screen saver suspended after
// SDL_EnableScreenSaver when there is no D-Bus session (it asks D-Bus
// first, and stops when D-Bus has nothing to undo). The suspension is ended
// here, through the same library SDL loaded for it; a second end is a
// no-op for the server.
void releaseScreenSaver() {
    void* library = dlopen("libXss.so.1", RTLD_LAZY | RTLD_NOLOAD);
    if (library == nullptr) {
        return;  // SDL never suspended it that way
    }
    using Suspend = void (*)(Display*, Bool);
    const auto suspend = reinterpret_cast<Suspend>(dlsym(library, "XScreenSaverSuspend"));
    if (suspend != nullptr) {
        suspend(display, False);
    }
    dlclose(library);
}

int ignoreError(Display*, XErrorEvent*) { return 0; }

// The window a property of type WINDOW on holder names, or 0.
Window windowNamedBy(Window holder, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    Window named = 0;
    if (XGetWindowProperty(display, holder, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                           &data) == Success &&
        type == XA_WINDOW && format == 32 && count == 1 && data != nullptr) {
        named = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
    }
    if (data != nullptr) XFree(data);
    return named;
}

// True when a window manager runs: the root window names a window of the
// window manager's, and that window names itself the same way. A window
// manager that ended leaves the root's property behind, naming a window
// that is gone or that another client has since.
bool windowManagerRuns() {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) == 0) {
        return false;
    }
    const Window check = windowNamedBy(attributes.root, wmCheckAtom);
    if (check == 0) {
        return false;
    }
    // A window that is gone is an error, which must not reach SDL's
    // handler (nor end the process); earlier requests' errors still do.
    XSync(display, False);
    const XErrorHandler previous = XSetErrorHandler(ignoreError);
    const Window named = windowNamedBy(check, wmCheckAtom);
    XSync(display, False);
    XSetErrorHandler(previous);
    return named == check;
}

// Whether the window manager's state of the window holds full screen.
bool windowManagerSaysFullscreen() {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    bool fullscreen = false;
    if (XGetWindowProperty(display, window, wmStateAtom, 0, 64, False, XA_ATOM, &type, &format, &count, &after,
                           &data) == Success &&
        type == XA_ATOM && format == 32 && data != nullptr) {
        const auto* states = reinterpret_cast<const unsigned long*>(data);
        fullscreen = std::find(states, states + count, wmFullscreenAtom) != states + count;
    }
    if (data != nullptr) XFree(data);
    return fullscreen;
}

// Where the window's inside lies on the screen, as the X server has it now.
bool windowRect(SDL_Rect* rect) {
    XWindowAttributes attributes{};
    int x = 0;
    int y = 0;
    Window child = 0;
    if (XGetWindowAttributes(display, window, &attributes) == 0 ||
        XTranslateCoordinates(display, window, attributes.root, 0, 0, &x, &y, &child) == 0) {
        return false;
    }
    *rect = SDL_Rect{x, y, attributes.width, attributes.height};
    return true;
}

// Reads the window's events while waiting up to SWITCH_WAIT_MS for
// reached() to hold; they stay queued for pumpEvents. Says whether it held.
template <typename Reached>
bool waitUntil(Reached reached) {
    const std::uint64_t deadline = sdlsystem::monotonicNs() + SWITCH_WAIT_MS * sdlwindow::NS_PER_MS;
    for (;;) {
        SDL_PumpEvents();
        if (reached()) {
            return true;
        }
        if (sdlsystem::monotonicNs() >= deadline) {
            return false;
        }
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, SWITCH_LOOK_MS);
    }
}

// Full screen through the window manager, as SDL asks for it; when the
// window manager's state of the window does not follow, SDL is told that
// the window is as it was.
bool askWindowManager(SDL_Window* w, bool on) {
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(w, &width, &height);
    if (SDL_SetWindowFullscreen(w, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        std::fprintf(stderr, "%s\n", cannotSwitch(on, SDL_GetError()).c_str());
        return false;
    }
    if (waitUntil([on] { return windowManagerSaysFullscreen() == on; })) {
        return true;
    }
    SDL_SetWindowFullscreen(w, on ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (on) {
        // SDL took the display's size for the window's when it asked.
        SDL_SetWindowSize(w, width, height);
    }
    std::fprintf(stderr, "%s\n",
                 cannotSwitch(on, fill(tr("the window manager did not answer within %s ms"),
                                       {std::to_string(SWITCH_WAIT_MS)})).c_str());
    return false;
}

// Places the window's inside at rect through SDL, which so knows its new
// size and makes its surface anew, and waits until the X server has it
// there.
bool place(SDL_Window* w, const SDL_Rect& rect) {
    SDL_SetWindowPosition(w, rect.x, rect.y);
    SDL_SetWindowSize(w, rect.w, rect.h);
    SDL_RaiseWindow(w);
    return waitUntil([w, &rect] {
        SDL_Rect now{};
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(w, &width, &height);
        return windowRect(&now) && SDL_RectEquals(&now, &rect) && width == rect.w && height == rect.h;
    });
}

// The display the window is on, and its bounds.
bool displayBounds(SDL_Window* w, SDL_Rect* bounds) {
    const int index = SDL_GetWindowDisplayIndex(w);
    return SDL_GetDisplayBounds(index >= 0 ? index : 0, bounds) == 0;
}

// Full screen of our own: the window covers its display, or it is back in
// the middle of it at its size before. When it does not get there, it is
// put back where it was.
bool placeFullscreen(SDL_Window* w, bool on) {
    SDL_Rect before{};
    SDL_Rect bounds{};
    if (!windowRect(&before) || !displayBounds(w, &bounds)) {
        std::fprintf(stderr, "%s\n", cannotSwitch(on, tr("the window's place is unknown")).c_str());
        return false;
    }
    const SDL_Rect target = on ? bounds
                               : SDL_Rect{bounds.x + (bounds.w - windowedWidth) / 2,
                                          bounds.y + (bounds.h - windowedHeight) / 2, windowedWidth, windowedHeight};
    if (!place(w, target)) {
        place(w, before);
        std::fprintf(stderr, "%s\n",
                     cannotSwitch(on, fill(tr("the window did not take its place within %s ms"),
                                           {std::to_string(SWITCH_WAIT_MS)})).c_str());
        return false;
    }
    if (on) {
        windowedWidth = before.w;
        windowedHeight = before.h;
    }
    placed = on;
    // Nobody else gives it the keyboard.
    SDL_SetWindowInputFocus(w);
    return true;
}

}  // namespace

int sdlx11::start(const SDL_SysWMinfo& info) {
    display = info.info.x11.display;
    // Installed once SDL's own set-up is done, so that nothing replaces it.
    std::snprintf(displayName, sizeof displayName, "%s", DisplayString(display));
    XSetIOErrorHandler(onDisplayLost);
    // Xlib waits before each write until the socket is three quarters
    // empty, which a frame of full-screen size outgrows: a second
    // wake-up a frame. The system's cap (wmem_max) may keep it smaller.
    const int sendBuffer = static_cast<int>(X_UNWAITED_FRAME_BYTES) * 2;
    setsockopt(ConnectionNumber(display), SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
    window = info.info.x11.window;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) != 0) {
        visual = attributes.visual;
        depth = attributes.depth;
        gc = XCreateGC(display, window, 0, nullptr);
    }
    wmCheckAtom = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    wmStateAtom = XInternAtom(display, "_NET_WM_STATE", False);
    wmFullscreenAtom = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    placed = false;
    return ConnectionNumber(display);
}

void sdlx11::windowShown(SDL_Window* w) {
    if (display == nullptr || windowManagerRuns()) {
        return;
    }
    if ((SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN) != 0) {
        // SDL asked a window manager for full screen, and took the
        // display's size for the window's; the window is as it was made.
        SDL_SetWindowFullscreen(w, 0);
        if (placeFullscreen(w, true)) {
            return;
        }
    }
    SDL_SetWindowInputFocus(w);
}

void sdlx11::stop() {
    if (display != nullptr && gc != nullptr) {
        XFreeGC(display, gc);
    }
    gc = nullptr;
    visual = nullptr;
    depth = 0;
    window = 0;
    display = nullptr;
    placed = false;
}

bool sdlx11::active() { return display != nullptr; }

sdlsystem::Sender& sdlx11::sender() { return x11Sender; }

bool sdlx11::inputQueued() { return display != nullptr && QLength(display) > 0; }

bool sdlx11::switchFullscreen(SDL_Window* w, bool on) {
    if (placed || (on && !windowManagerRuns())) {
        return placeFullscreen(w, on);
    }
    return askWindowManager(w, on);
}

bool sdlx11::placedFullscreen() { return placed; }

void sdlx11::screenSaverSet(bool blocked) {
    if (display == nullptr) {
        return;
    }
    if (!blocked) {
        releaseScreenSaver();
    }
    XFlush(display);  // the game may sleep next, and the request would wait for its next event
}
