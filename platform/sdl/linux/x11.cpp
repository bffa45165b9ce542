// The X11 side of the SDL window on Linux: frames sent unwaited, the lost display, the screen saver's release.
#include "x11.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <dlfcn.h>
#include <sys/socket.h>
#include <unistd.h>

#include <X11/Xutil.h>

namespace {

// The X server's connection, the window on it, and what frames sent past SDL need.
Display* display = nullptr;
Window window = 0;
Visual* visual = nullptr;
int depth = 0;
GC gc = nullptr;

// The display's name, kept for the line said when its connection is lost.
char displayName[256] = "";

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
    return ConnectionNumber(display);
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
}

bool sdlx11::active() { return display != nullptr; }

sdlsystem::Sender& sdlx11::sender() { return x11Sender; }

bool sdlx11::inputQueued() { return display != nullptr && QLength(display) > 0; }

void sdlx11::screenSaverSet(bool blocked) {
    if (display == nullptr) {
        return;
    }
    if (!blocked) {
        releaseScreenSaver();
    }
    XFlush(display);  // the game may sleep next, and the request would wait for its next event
}
