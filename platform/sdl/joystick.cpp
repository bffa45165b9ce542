// The gamepad over SDL's GameController API: the open pads, their held keys and presses, and the rumble.
#include "joystick.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "../files.h"
#include "../keys.h"
#include "../nav.h"
#include "../pad.h"
#include "../translate.h"

namespace {

// The left stick's dead zone, as fractions of full deflection: the stick
// engages beyond ENGAGE and lets go only below RELEASE, so that a stick
// resting or drifting near the middle never steers, and one held near the
// edge of the zone does not flicker in and out.
constexpr double ENGAGE = 0.5;
constexpr double RELEASE = 0.3;
// While engaged, the stick keeps its direction until its angle is this many
// degrees past the edge of that direction's sector.
constexpr double KEEP_DEGREES = 5.0;

constexpr int MAX_PADS = 8;
constexpr double PI = 3.14159265358979323846;

// A direction as an eighth of the circle, counter-clockwise from right
// (SDL's y axis grows downwards; these are as the player sees them).
constexpr int NONE = -1;
constexpr Key STEER_KEYS[8] = {Key::D, Key::E, Key::W, Key::Q, Key::A, Key::Z, Key::S, Key::C};
// The presses of the four straight directions (even eighths).
constexpr NavPress STICK_PRESSES[4] = {NavPress::Right, NavPress::Previous, NavPress::Left, NavPress::Next};

struct Pad {
    SDL_GameController* controller = nullptr;
    SDL_JoystickID id = -1;
    std::uint32_t buttons = 0;  // held, one bit per SDL_GameControllerButton
    int steer = NONE;  // the stick's direction while engaged, else NONE
    int nav = NONE;    // its nearest straight direction, for the presses
};

bool started = false;
bool diagonals = false;
bool removed = false;
Pad pads[MAX_PADS];

constexpr std::uint32_t bit(Key key) { return 1u << static_cast<int>(key); }
constexpr std::uint32_t bit(SDL_GameControllerButton button) { return 1u << button; }

Pad* findPad(SDL_JoystickID id) {
    for (Pad& pad : pads)
        if (pad.controller && pad.id == id) return &pad;
    return nullptr;
}

std::uint32_t padKeys(const Pad& pad) {
    std::uint32_t keys = 0;
    if (pad.buttons & bit(SDL_CONTROLLER_BUTTON_DPAD_UP)) keys |= bit(Key::W);
    if (pad.buttons & bit(SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) keys |= bit(Key::D);
    if (pad.buttons & bit(SDL_CONTROLLER_BUTTON_DPAD_DOWN)) keys |= bit(Key::S);
    if (pad.buttons & bit(SDL_CONTROLLER_BUTTON_DPAD_LEFT)) keys |= bit(Key::A);
    if (pad.buttons & bit(SDL_CONTROLLER_BUTTON_B)) keys |= bit(Key::Escape);
    if (pad.buttons & bit(SDL_CONTROLLER_BUTTON_START)) keys |= bit(Key::P);
    if (pad.steer != NONE) keys |= bit(STEER_KEYS[pad.steer]);
    return keys;
}

// The press a button gives when it goes down; false for the others.
bool buttonPress(int button, NavPress* press) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP: *press = NavPress::Previous; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: *press = NavPress::Next; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: *press = NavPress::Left; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: *press = NavPress::Right; return true;
    case SDL_CONTROLLER_BUTTON_A: *press = NavPress::Accept; return true;
    case SDL_CONTROLLER_BUTTON_B: *press = NavPress::Back; return true;
    case SDL_CONTROLLER_BUTTON_START: *press = NavPress::Start; return true;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: *press = NavPress::Speed; return true;
    default: return false;
    }
}

double degreesApart(double a, double b) {
    double d = std::fmod(std::fabs(a - b), 360.0);
    return d > 180.0 ? 360.0 - d : d;
}

// The direction of angle (degrees, counter-clockwise from right) among the
// eighths that are multiples of step (1: all eight, 2: the four straight
// ones), keeping current while the angle is not clearly out of its sector.
int sectorOf(double angle, int step, int current) {
    const double width = 45.0 * step;
    if (current != NONE && current % step == 0 && degreesApart(angle, current * 45.0) <= width / 2 + KEEP_DEGREES)
        return current;
    const int count = 8 / step;
    const int nearest = static_cast<int>(std::lround(angle / width)) % count;
    return (nearest + count) % count * step;
}

// Follows the stick after its axes moved or the diagonals were switched:
// true when that changed the pad's keys or pushed a press. Both axes are
// read as they are now, not as the event carries one of them: a stick
// flicked up and right comes as two events, and the stick as it stood
// between them (only right) would push a press of its own.
bool followStick(Pad& pad) {
    const std::uint32_t before = padKeys(pad);
    const double x = SDL_GameControllerGetAxis(pad.controller, SDL_CONTROLLER_AXIS_LEFTX) / 32767.0;
    const double y = -SDL_GameControllerGetAxis(pad.controller, SDL_CONTROLLER_AXIS_LEFTY) / 32767.0;
    const double length = std::hypot(x, y);
    const bool engaged = pad.steer != NONE ? length >= RELEASE : length > ENGAGE;
    bool pressed = false;
    if (!engaged) {
        pad.steer = NONE;
        pad.nav = NONE;
    } else {
        const double angle = std::atan2(y, x) * 180.0 / PI;
        pad.steer = sectorOf(angle, diagonals ? 1 : 2, pad.steer);
        const int nav = sectorOf(angle, 2, pad.nav);
        if (nav != pad.nav) {
            pad.nav = nav;
            pushNavPress(STICK_PRESSES[nav / 2]);
            pressed = true;
        }
    }
    return pressed || padKeys(pad) != before;
}

void openPad(int deviceIndex) {
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    Pad* slot = findPad(id);
    if (slot) {
        // Already open: SDL handed out a second reference to it.
        SDL_GameControllerClose(controller);
        return;
    }
    for (Pad& pad : pads)
        if (!pad.controller) {
            slot = &pad;
            break;
        }
    if (!slot) {
        SDL_GameControllerClose(controller);
        return;
    }
    *slot = Pad{};
    slot->controller = controller;
    slot->id = id;
}

void closePad(Pad& pad) {
    SDL_GameControllerClose(pad.controller);
    pad = Pad{};
}

}  // namespace

namespace sdlpad {

bool start() {
    if (started) return true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return false;
    started = true;
    const std::string folder = playerFolder();
    if (!folder.empty()) {
        const std::string mappings = folder + "/gamecontrollerdb.txt";
        std::error_code error;
        if (std::filesystem::is_regular_file(mappings, error) &&
            SDL_GameControllerAddMappingsFromFile(mappings.c_str()) < 0)
            std::fprintf(stderr, "%s\n",
                         fill(tr("snake3: gamepad mappings not read from %s: %s"), {mappings, SDL_GetError()}).c_str());
    }
    return true;
}

void stop() {
    if (!started) return;
    for (Pad& pad : pads)
        if (pad.controller) closePad(pad);
    removed = false;
    started = false;
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// handleEvent's work, but the key presses.
static bool followEvent(const SDL_Event& e) {
    switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
        openPad(e.cdevice.which);
        return false;
    case SDL_CONTROLLERDEVICEREMOVED: {
        Pad* pad = findPad(e.cdevice.which);
        if (!pad) return false;
        closePad(*pad);
        removed = true;
        return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        Pad* pad = findPad(e.cbutton.which);
        const int button = e.cbutton.button;
        if (!pad || button >= 32) return false;
        const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
        const std::uint32_t mask = 1u << button;
        // Only changes count: a button already held when the pad was
        // opened comes up without having gone down.
        if (((pad->buttons & mask) != 0) == down) return false;
        const std::uint32_t before = padKeys(*pad);
        if (down)
            pad->buttons |= mask;
        else
            pad->buttons &= ~mask;
        NavPress press;
        if (down && buttonPress(button, &press)) {
            pushNavPress(press);
            return true;
        }
        return padKeys(*pad) != before;
    }
    case SDL_CONTROLLERAXISMOTION: {
        Pad* pad = findPad(e.caxis.which);
        if (!pad) return false;
        if (e.caxis.axis != SDL_CONTROLLER_AXIS_LEFTX && e.caxis.axis != SDL_CONTROLLER_AXIS_LEFTY) return false;
        return followStick(*pad);
    }
    default:
        return false;
    }
}

bool handleEvent(const SDL_Event& e) {
    const std::uint32_t before = heldKeys();
    const bool changed = followEvent(e);
    pushPressesOfNewKeys(before, heldKeys());
    return changed;
}

std::uint32_t heldKeys() {
    std::uint32_t keys = 0;
    for (const Pad& pad : pads)
        if (pad.controller) keys |= padKeys(pad);
    return keys;
}

bool takeRemoved() {
    const bool was = removed;
    removed = false;
    return was;
}

bool anyOpen() {
    for (const Pad& pad : pads)
        if (pad.controller) return true;
    return false;
}

Key steerKeyOf(double angle) { return STEER_KEYS[sectorOf(angle, diagonals ? 1 : 2, NONE)]; }

}  // namespace sdlpad

void setPadDiagonals(bool on) {
    diagonals = on;
    for (Pad& pad : pads)
        if (pad.controller) followStick(pad);
}

void rumblePads() {
    for (const Pad& pad : pads)
        if (pad.controller && SDL_GameControllerHasRumble(pad.controller))
            SDL_GameControllerRumble(pad.controller, 0xFFFF, 0xFFFF, 250);
}
