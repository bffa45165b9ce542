// What the Linux files behind the SDL backend's system calls (platform/sdl/system.h) ask of one another.
#pragma once

namespace linuxsystem {

// sleep.cpp. Called by windowOpened once the window's display connection is
// known (X11's, or Wayland's when frames go past SDL): sleeps from now on
// wake when input comes on it.
void watchConnection(int connection);
// Called by videoStopping, and when frames leave Wayland: plain sleeps again.
void stopWatching();

// signals.cpp. Called by videoStarted, once SDL's handlers are in place, and
// by videoStopping, before SDL takes them away.
void startSignalNote();
void stopSignalNote();

// compose.cpp. Called by prepareVideo, before SDL's video starts.
void skipComposeTable();

}  // namespace linuxsystem
