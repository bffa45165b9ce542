// The SDL2 window: opening and closing it, frames scaled to it, its scale, its icon and its name.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../backend.h"
#include "../display_conf.h"
#include "../host_files.h"
#include "../icon.h"
#include "../scale.h"
#include "../screensaver.h"
#include "../text.h"
#include "../video.h"
#include "joystick.h"
#include "sdl_sound.h"
#include "sdl_window.h"
#include "picture.h"
#include "system.h"
#include "touch.h"
#include "../translate.h"

namespace sdlwindow {
WindowState state;
}  // namespace sdlwindow

namespace {

// SDL's own window surface, which SDL sends to the window.
class SurfaceSender : public sdlsystem::Sender {
public:
    SDL_Surface* image(SDL_Window* window) override { return SDL_GetWindowSurface(window); }
    void send(SDL_Window* window, const std::vector<SDL_Rect>& runs, std::size_t) override {
        SDL_UpdateWindowSurfaceRects(window, runs.data(), static_cast<int>(runs.size()));
    }
    void showWhole(SDL_Window* window) override { SDL_UpdateWindowSurface(window); }
};

SurfaceSender surfaceSenderOnly;

}  // namespace

sdlsystem::Sender& sdlsystem::surfaceSender() { return surfaceSenderOnly; }

bool sdlsystem::switchFullscreenBySdl(SDL_Window* window, bool on) {
    if (SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        const std::string line =
            fill(tr(on ? N_("snake3: cannot switch to full screen: %s") : N_("snake3: cannot switch to a window: %s")),
                 {SDL_GetError()});
        std::fprintf(stderr, "%s\n", line.c_str());
        return false;
    }
    return true;
}

using namespace sdlwindow;

namespace {

// What only this file keeps of the window: how it opens, its frame rate,
// and the screen saver.
struct VideoState {
    bool videoStarted = false;
    std::uint64_t frameNs = NS_PER_S / DEFAULT_REFRESH_HZ;
    int requestedScale = FITTING_WINDOW_SCALE;
    bool startFullscreen = false;   // open in full screen
    bool wholeFactorsOnly = false;  // full screen at whole factors only
    bool saverAllowed = true;       // what the game asks: the screen saver may start
    bool saverBlocked = false;      // what SDL was last told
};
VideoState video;

std::string lastError;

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

// Where the picture lies in a window surface of this size.
View viewFor(int width, int height) {
    return centredView(width, height, sdlsystem::isFullscreen(state.window) && video.wholeFactorsOnly);
}

// Called by present and serveFrame: the window shows all of its image again.
void showWhole() { sdlsystem::sender().showWhole(state.window); }

// Shows the rows of the shown image that changed (all of them, on a black
// window, when redraw is set or the window's size changed) in the window,
// enlarged or smoothed to the picture's place in it; only the given columns
// can differ.
void present(RowSpan rows, bool redraw) {
    SDL_Surface* surface = sdlsystem::sender().image(state.window);
    if (surface == nullptr) {
        return;
    }
    sdlsystem::Sender& out = sdlsystem::sender();  // the image may have changed where frames go
    const View view = viewFor(surface->w, surface->h);
    if (!(view == state.view) || redraw) {
        redraw = true;
        state.view = view;
        rows = RowSpan{0, WINDOW_HEIGHT - 1};
    }
    static std::vector<SDL_Rect> runs;
    std::size_t bytes = 0;
    sdlpicture::make(surface, view, rows, redraw, runs, bytes);
    if (redraw) {
        out.showWhole(state.window);
    } else if (!runs.empty()) {
        out.send(state.window, runs, bytes);
    }
}

// The window's size when it is not in full screen: at the scale asked
// for, or the largest that fits the usable area of the display it opens on.
// The window's title: the program's file name without its folder and
// extension, "snake3" where the system does not tell it.
std::string windowTitle() {
    const std::string path = hostExecutablePath();
    std::string name = path.substr(path.find_last_of("/\\") + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name.empty() ? "snake3" : name;
}

View chooseWindowSize() {
    SDL_Rect usable{};
    if (!sdlsystem::displayLimitsWindow() ||
        (SDL_GetDisplayUsableBounds(0, &usable) != 0 && SDL_GetDisplayBounds(0, &usable) != 0)) {
        usable = SDL_Rect{0, 0, 0, 0};  // no bound: the scale asked for, or 1
    }
    bool tooLarge = false;
    const View view = windowView(video.requestedScale, usable.w, usable.h, &tooLarge);
    if (tooLarge) {
        const auto number = [](int n) { return std::to_string(n); };
        std::fprintf(stderr, "%s\n",
                     fill(tr("snake3: scale %s makes a %s x %s window, which does not fit the screen (%s x %s usable)"),
                          {number(video.requestedScale), number(view.width), number(view.height), number(usable.w),
                           number(usable.h)})
                         .c_str());
    }
    return view;
}

void stopVideo() {
    sdlsystem::videoStopping();
    if (state.window != nullptr) {
        SDL_DestroyWindow(state.window);
        state.window = nullptr;
    }
    if (video.videoStarted) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        video.videoStarted = false;
    }
}

}  // namespace

// Show a frame if the image changed (or the window needs one) and a frame
// is due. True when it talked to the window system, which takes a while.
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
        // Waiting for the window system may have brought events in (Xlib
        // queues them all while it waits for X): eventsToRead finds them
        // there through the system's inputQueued.
        state.pendingRows = NO_CHANGE;
        state.surfaceLost = false;
        state.exposed = false;
        // Keep the frame rhythm when a frame came a little late; start a
        // new rhythm after a pause.
        state.nextFrameNs += video.frameNs;
        if (state.nextFrameNs <= nowNs) {
            state.nextFrameNs = nowNs + video.frameNs;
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
    // On X11, a compositor may keep compositing the window (it is no
    // full-screen game that wants the compositor bypassed).
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // The game keeps the screen saver away during play only (allowScreenSaver).
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // Full screen stays up when another window takes the focus; play pauses.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    sdlsystem::prepareVideo();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        lastError = sdlsystem::noDisplay() + SDL_GetError();
        return false;
    }
    video.videoStarted = true;
    sdlsystem::videoStarted();

    std::string fontError;
    if (!openFont(&fontError)) {
        lastError = fill(tr("cannot open the game window: %s"), {fontError.empty() ? tr("no usable font") : fontError});
        stopVideo();
        return false;
    }

    const std::string title = windowTitle();
    const View size = chooseWindowSize();
    state.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                                    size.height,
                                    SDL_WINDOW_SHOWN | (video.startFullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
    if (state.window == nullptr) {
        lastError = fill(tr("cannot open the game window: %s"), {SDL_GetError()});
        closeFont();
        stopVideo();
        return false;
    }
    setIcon(state.window);
    // Keys are read by position only; no text input, no input method.
    SDL_StopTextInput();
    sdlsystem::windowOpened(state.window);
    state.eventsMayWait = true;  // the window's first events are on their way

    video.frameNs = NS_PER_S / static_cast<std::uint64_t>(refreshRate(state.window));
    state.exposed = false;
    state.surfaceLost = false;
    state.buttons = 0;
    state.focusLost = false;
    state.shown = true;
    state.inputCame = false;
    state.view = View{0, 0, 0, 0};  // the first present lays the picture out
    video.saverAllowed = true;
    video.saverBlocked = false;
    sdltouch::reset();
    sdlpad::start();  // without pads when it can't
    readHeldKeys();
    resetCanvas();
    clearMouseQueue();
    takeShownChange();
    state.pendingRows = NO_CHANGE;
    present(RowSpan{0, WINDOW_HEIGHT - 1}, true);  // the window starts black
    state.nextFrameNs = sdlsystem::monotonicNs() + video.frameNs;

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
    const bool on = !sdlsystem::isFullscreen(state.window);
    if (!sdlsystem::switchFullscreen(state.window, on)) {
        return;
    }
    // The window's new size comes with its events; the picture is laid out
    // again for it then. Until then the old surface shows it as it was.
    state.surfaceLost = true;
    std::string error;
    if (!rememberFullscreen(displayConfPath(), on, &error)) {
        std::fprintf(stderr, "%s\n", fill(tr("snake3: the display choice is not kept for the next run: %s"), {error}).c_str());
    }
}

void sdlwindow::applyScreenSaver() {
    const bool block = !video.saverAllowed && state.shown;
    if (block == video.saverBlocked || state.window == nullptr) {
        return;
    }
    if (block) {
        SDL_DisableScreenSaver();
    } else {
        SDL_EnableScreenSaver();
    }
    sdlsystem::screenSaverSet(block);
    video.saverBlocked = block;
}

void allowScreenSaver(bool allow) {
    video.saverAllowed = allow;
    applyScreenSaver();
}

void setWindowScale(int scale) { video.requestedScale = scale; }

void setFullscreen(bool fullscreen, bool wholeFactorsOnly) {
    video.startFullscreen = fullscreen;
    video.wholeFactorsOnly = wholeFactorsOnly;
}

bool windowShown() { return state.window == nullptr || state.shown; }
