// The SDL backend on Linux: X11 or Wayland chosen, and the window's calls (frames, full screen, the screen saver) routed to the one in use.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <SDL_syswm.h>

#include "../sdl/sdl_window.h"
#include "../sdl/system.h"
#include "../translate.h"
#include "system_parts.h"
#include "wayland.h"
#include "x11.h"

using sdlwindow::state;

namespace {

// Frames stop going past SDL's Wayland driver (their memory could not be
// had); SDL's window surface from now on.
void leaveWayland() {
    sdlwayland::stop();
    linuxsystem::stopWatching();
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

}  // namespace

void sdlsystem::prepareVideo() {
    // Only drivers that show a real window. Left alone, SDL falls back to
    // its offscreen driver when there is no display, and the game would run
    // unseen. An SDL_VIDEODRIVER set in the environment still wins. Without
    // WAYLAND_DISPLAY the Wayland probe can only fail, noisily.
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, wayland != nullptr && *wayland != 0 ? "x11,wayland" : "x11");
    linuxsystem::skipComposeTable();
}

std::string sdlsystem::noDisplay() {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == 0) {
        return fill(tr("cannot open the game window: %s"), {tr("no display (DISPLAY is not set)")}) + ": ";
    }
    return fill(tr("cannot open the game window: %s"), {fill(tr("cannot open the display %s"), {display})}) + ": ";
}

bool sdlsystem::displayLimitsWindow() { return true; }

void sdlsystem::videoStarted() {
    linuxsystem::startSignalNote();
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
        linuxsystem::watchConnection(sdlx11::start(info));
        sdlx11::windowShown(window);
    }
    if (info.subsystem == SDL_SYSWM_WAYLAND && sdlwayland::start(info.info.wl.display, info.info.wl.surface)) {
        // Our own frames, as over X: SDL makes no window surface then.
        linuxsystem::watchConnection(sdlwayland::connection());
    }
}

void sdlsystem::videoStopping() {
    linuxsystem::stopSignalNote();
    linuxsystem::stopWatching();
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
    return switchFullscreenBySdl(window, on);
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

bool sdlsystem::soundAllowed() { return true; }

bool sdlsystem::hasThreads() { return true; }

sdlsystem::AudioOutput& sdlsystem::audioOutput() { return sdlAudioOutput(); }
