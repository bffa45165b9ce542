// The SDL2 window's input: its events read, the keys held and pressed, mouse messages, the pads, the focus and the close box.
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>

#include "../focus.h"
#include "../keys.h"
#include "../mouse.h"
#include "../nav.h"
#include "../opened_files.h"
#include "../scale.h"
#include "../video.h"
#include "joystick.h"
#include "sdl_window.h"
#include "system.h"
#include "touch.h"

using namespace sdlwindow;

namespace {

// The game keys held when events were last read, one bit per Key.
std::uint32_t gameKeysHeld = 0;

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
    m.x = clamp16(windowToCanvas(static_cast<int>(x), state.view.x, state.view.width, WINDOW_WIDTH));
    m.y = clamp16(windowToCanvas(static_cast<int>(y), state.view.y, state.view.height, WINDOW_HEIGHT));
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

// The close box, SIGINT and SIGTERM end the game at once: there is nothing
// left to save, and the window goes with the process. Closing the
// sound device would wait for SDL's audio thread to finish its buffer,
// which some sound servers take most of a second to ask for.
[[noreturn]] void quitNow() {
    std::fflush(nullptr);
    std::_Exit(0);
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

// The navigation press of a key going down, by its place on the keyboard;
// false for keys that do not navigate.
bool navPressOf(const SDL_KeyboardEvent& key, NavPress* press) {
    switch (key.keysym.scancode) {
    case SDL_SCANCODE_TAB:
        *press = (key.keysym.mod & KMOD_SHIFT) != 0 ? NavPress::Previous : NavPress::Next;
        return true;
    case SDL_SCANCODE_UP: *press = NavPress::Previous; return true;
    case SDL_SCANCODE_DOWN: *press = NavPress::Next; return true;
    case SDL_SCANCODE_LEFT: *press = NavPress::Left; return true;
    case SDL_SCANCODE_RIGHT: *press = NavPress::Right; return true;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_RETURN2:
    case SDL_SCANCODE_KP_ENTER:
    case SDL_SCANCODE_SPACE: *press = NavPress::Accept; return true;
    case SDL_SCANCODE_ESCAPE: *press = NavPress::Back; return true;
    case SDL_SCANCODE_P: *press = NavPress::Pause; return true;
    case SDL_SCANCODE_F: *press = NavPress::Speed; return true;
    default: return false;
    }
}

// F11 or Alt+Enter.
bool isFullscreenSwitch(const SDL_KeyboardEvent& key) {
    const SDL_Scancode code = key.keysym.scancode;
    return code == SDL_SCANCODE_F11 ||
           ((code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER) && (key.keysym.mod & KMOD_ALT) != 0);
}

bool physicalKeyHeld(PhysicalKey key) {
    int count = 0;
    const Uint8* keys = SDL_GetKeyboardState(&count);
    const SDL_Scancode code = scancodeOf(key);
    return keys != nullptr && code > 0 && code < count && keys[code] != 0;
}

// Called by pumpEvents when the window is shown, restored or resized: a
// window that was hidden counts as input (a waiting loop catches up), and
// the screen saver follows it.
void shownAgain() {
    state.inputCame = state.inputCame || !state.shown;
    state.shown = true;
    applyScreenSaver();
}

}  // namespace

namespace {

// The physical key a scancode is, false for one the game does not listen to.
bool physicalKeyOf(SDL_Scancode code, PhysicalKey* key) {
    for (int i = 0; i < PHYSICAL_KEY_COUNT; ++i) {
        if (scancodeOf(static_cast<PhysicalKey>(i)) == code) {
            *key = static_cast<PhysicalKey>(i);
            return true;
        }
    }
    return false;
}

void windowEvent(const SDL_WindowEvent& e) {
    switch (e.event) {
    case SDL_WINDOWEVENT_CLOSE: quitNow();
    case SDL_WINDOWEVENT_EXPOSED: state.exposed = true; break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        state.focusLost = true;
        state.inputCame = true;
        break;
    case SDL_WINDOWEVENT_HIDDEN:
    case SDL_WINDOWEVENT_MINIMIZED:
        state.shown = false;
        applyScreenSaver();
        break;
    case SDL_WINDOWEVENT_SHOWN:
        shownAgain();
        // Some window systems forget the window's pixels meanwhile.
        state.exposed = true;
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: state.exposed = true; break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESTORED:
        shownAgain();
        state.surfaceLost = true;
        break;
    default: break;
    }
}

// A key going down (its auto-repeat does nothing): F11 and Alt+Enter switch
// to or from full screen; other keys are a key press of the game key they
// count as, and a navigation press where they navigate.
void keyDownEvent(const SDL_KeyboardEvent& key) {
    if (key.repeat != 0) {
        return;
    }
    if (isFullscreenSwitch(key)) {
        // Dealt with here: the game does not see it, and its loop does not
        // wake for it.
        toggleFullscreen();
        return;
    }
    PhysicalKey physical;
    if (physicalKeyOf(key.keysym.scancode, &physical)) {
        pushKeyPress(gameKeyOf(physical));
        state.inputCame = true;
    }
    NavPress press;
    if (navPressOf(key, &press)) {
        pushNavPress(press);
        state.inputCame = true;
    }
}

void mouseEvent(const SDL_Event& e) {
    switch (e.type) {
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
    default: return;
    }
    state.inputCame = true;
}

void fingerEvent(const SDL_TouchFingerEvent& finger) {
    int width = 0, height = 0;
    SDL_GetWindowSize(state.window, &width, &height);
    if (sdltouch::handleFinger(finger, width, height)) {
        state.inputCame = true;
    }
}

// Any other event: a pad's (or none of the game's).
void padEvent(const SDL_Event& e) {
    if (sdlpad::handleEvent(e)) {
        state.inputCame = true;
    }
    // A pad pulled out pauses play, as losing the focus does.
    if (sdlpad::takeRemoved()) {
        state.focusLost = true;
    }
}

}  // namespace

// Read every waiting window event.
void sdlwindow::pumpEvents() {
    state.eventsMayWait = false;
    state.lastPumpNs = sdlsystem::monotonicNs();
    const std::uint32_t heldBefore = gameKeysHeld;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT: quitNow();
        case SDL_WINDOWEVENT: windowEvent(e.window); break;
        case SDL_KEYDOWN: keyDownEvent(e.key); break;
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEWHEEL: mouseEvent(e); break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: fingerEvent(e.tfinger); break;
        case SDL_DROPFILE:
            if (e.drop.file != nullptr) {
                pushOpenedFile(e.drop.file);
                SDL_free(e.drop.file);
                state.inputCame = true;
            }
            break;
        default: padEvent(e); break;
        }
    }
    readHeldKeys();
    if (gameKeysHeld != heldBefore) {
        state.inputCame = true;
    }
    sdlsystem::eventsRead();
}

// SDL's key state only changes while events are read, so the game keys
// are worked out then, and the menus' and the game's many key questions
// between two readings cost a bit test each.
void sdlwindow::readHeldKeys() {
    std::uint32_t held = sdlpad::heldKeys() | sdltouch::heldKeys();
    for (int k = 0; k <= static_cast<int>(Key::P); ++k) {
        if (anyBoundKeyHeld(static_cast<Key>(k), physicalKeyHeld)) held |= 1u << k;
    }
    gameKeysHeld = held;
}

bool keyDown(Key key) {
    if (state.window == nullptr) {
        return false;
    }
    return ((gameKeysHeld >> static_cast<int>(key)) & 1u) != 0;
}

bool takeFocusLost() {
    const bool lost = state.focusLost;
    state.focusLost = false;
    return lost;
}
