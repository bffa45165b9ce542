// Touch screens in the SDL backend: a swipe steers as a key pressed, and held while the finger stays down.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "../keys.h"

namespace sdltouch {

// Called by pumpEvents for SDL's finger events (a tap also comes as mouse
// events from SDL, and clicks as any click): a finger that moves far enough
// steers in its direction, and again each time it turns: the key is held
// and pressed (keys.h). True when the held key changed.
bool handleFinger(const SDL_TouchFingerEvent& finger, int windowWidth, int windowHeight);

// The game key a swipe holds, one bit per Key as sdlpad::heldKeys, or 0.
std::uint32_t heldKeys();

// Called when the window opens and closes: no finger, no key.
void reset();

}  // namespace sdltouch
