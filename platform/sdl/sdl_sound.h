// The SDL backend's sound device, as the window and the pacing use it: opened with the window, rested after a silence.
#pragma once

#include <cstdint>

namespace sdlsound {

// Called by openWindow, so that the first sound starts without delay: opens
// the default output device once; without one every sound is silent.
void openDevice();
// Called by closeWindow, after the window has gone.
void closeDevice();
// Called by the pacing whenever it wakes: a device that has played nothing
// for a few seconds is closed, since SDL's audio thread wakes for every
// buffer even in silence; the next sound opens it again.
void restWhenSilent(std::uint64_t nowNs);
// For measurements: whether the device is resting, and the bytes queued on
// it that it has not yet taken.
bool resting();
std::uint32_t queuedBytes();

}  // namespace sdlsound
