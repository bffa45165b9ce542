// The gamepads of the SDL backend: opening and closing them as they come and go, and what their buttons and left stick hold and press.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "../keys.h"

namespace sdlpad {

// Called once when the window opens: starts SDL's game controller subsystem
// (pads already plugged in then arrive as SDL_CONTROLLERDEVICEADDED events,
// like any pad plugged in later) and adds the mappings of
// gamecontrollerdb.txt in playerFolder() when that file exists. False when
// the subsystem can't start: the game then goes on without pads.
bool start();

// Called when the window closes: closes every pad and stops the subsystem.
void stop();

// Called by the event pump for every event: opens and closes pads, and
// follows their buttons and left stick, pushing the navigation presses of
// nav.h and a key press (keys.h) for each game key a pad starts to hold.
// True when the event changed what the game can see (a held key, a press,
// a pad pulled out), so that a pacing wait wakes for it; false for
// anything else, other events included.
bool handleEvent(const SDL_Event& e);

// The game keys the pads hold, one bit per Key (1u << static_cast<int>(Key::W)
// for W), over all pads: the d-pad's four directions, the left stick's
// direction, B as Escape and Start as P.
std::uint32_t heldKeys();

// True once after a pad was pulled out (the play loop pauses then).
bool takeRemoved();

// Whether any pad is open.
bool anyOpen();

// Called by the swipes (touch.cpp): the game key that steers towards angle
// (degrees, counter-clockwise from right, as the player sees it), among the
// eight directions with MASTER SNAKE's diagonals (setPadDiagonals), else
// the nearest of the four straight ones.
Key steerKeyOf(double angle);

}  // namespace sdlpad
