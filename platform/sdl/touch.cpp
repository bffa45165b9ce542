// Touch screens in the SDL backend: swipes turned into the steering keys.
#include "touch.h"

#include <cmath>

#include "../scale.h"
#include "../video.h"
#include "joystick.h"
#include "sdl_window.h"

namespace {

// How far a finger moves, in the picture's pixels, before it steers: far
// enough that a tap which wobbles is still only a click.
constexpr double SWIPE_PIXELS = 24.0;
constexpr double PI = 3.14159265358979323846;

struct Swipe {
    bool down = false;          // a finger is on the screen
    SDL_FingerID finger = 0;    // the one followed; others are ignored
    double fromX = 0, fromY = 0;  // where it last steered from, in picture pixels
    std::uint32_t key = 0;      // the key it holds, as a bit
};

Swipe swipe;

// A finger's place (SDL gives it as fractions of the window) in picture pixels.
void pictureSpot(const SDL_TouchFingerEvent& f, int width, int height, double* x, double* y) {
    const sdlwindow::WindowState& s = sdlwindow::state;
    const double wx = f.x * width;
    const double wy = f.y * height;
    *x = s.view.width > 0 ? (wx - s.view.x) * WINDOW_WIDTH / s.view.width : wx;
    *y = s.view.height > 0 ? (wy - s.view.y) * WINDOW_HEIGHT / s.view.height : wy;
}

}  // namespace

namespace sdltouch {

bool handleFinger(const SDL_TouchFingerEvent& f, int width, int height) {
    const std::uint32_t before = swipe.key;
    double x = 0, y = 0;
    pictureSpot(f, width, height, &x, &y);
    if (f.type == SDL_FINGERDOWN) {
        if (!swipe.down) {
            swipe.down = true;
            swipe.finger = f.fingerId;
            swipe.fromX = x;
            swipe.fromY = y;
        }
    } else if (swipe.down && f.fingerId == swipe.finger) {
        const double dx = x - swipe.fromX;
        const double dy = swipe.fromY - y;  // up is positive, as the player sees it
        if (std::hypot(dx, dy) >= SWIPE_PIXELS) {
            const std::uint32_t key = 1u << static_cast<int>(sdlpad::steerKeyOf(std::atan2(dy, dx) * 180.0 / PI));
            if (key != swipe.key) {
                pushPressesOfNewKeys(swipe.key, key);
                swipe.key = key;
            }
            swipe.fromX = x;
            swipe.fromY = y;
        }
        if (f.type == SDL_FINGERUP) {
            // Its press has been made: a flick counts however quick.
            swipe.down = false;
            swipe.key = 0;
        }
    }
    return swipe.key != before;
}

std::uint32_t heldKeys() { return swipe.key; }

void reset() { swipe = Swipe{}; }

}  // namespace sdltouch
