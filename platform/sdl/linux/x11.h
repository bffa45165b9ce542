// The X11 side of the SDL window on Linux: frames sent unwaited, the lost display, the screen saver's release.
#pragma once

#include <SDL.h>
#include <SDL_syswm.h>

#include "../system.h"

namespace sdlx11 {

// Called by windowOpened when SDL's x11 driver opened the window: notes
// the display for the line said when it is lost, and sets up what frames
// sent past SDL need. Returns the connection the sleep watches.
int start(const SDL_SysWMinfo& info);
// Called by videoStopping.
void stop();
// True between start and stop.
bool active();
// Frames over X: plain image requests that are not waited for, or SDL's
// own update for large ones.
sdlsystem::Sender& sender();
// Called by the pacing: events that Xlib read already and holds in its queue.
bool inputQueued();
// Called by screenSaverSet: ends the X server's screen saver suspension
// that SDL may leave behind, and sends what is queued, since the game may
// sleep next.
void screenSaverSet(bool blocked);

}  // namespace sdlx11
