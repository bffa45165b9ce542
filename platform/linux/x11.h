// The X11 side of the SDL window on Linux: frames sent unwaited, the lost display, the screen saver's release, full screen with no window manager.
#pragma once

#include <SDL.h>
#include <SDL_syswm.h>

#include "../sdl/system.h"

namespace sdlx11 {

// Called by windowOpened when SDL's x11 driver opened the window: notes
// the display for the line said when it is lost, and sets up what frames
// sent past SDL need. Returns the connection the sleep watches.
int start(const SDL_SysWMinfo& info);
// Called by windowOpened after start. With no window manager, the window
// takes the keyboard focus, and a window SDL was asked to open in full
// screen (it asked a window manager, which is not there) covers its display
// by our own placing instead.
void windowShown(SDL_Window* window);
// Called by videoStopping.
void stop();
// True between start and stop.
bool active();
// Frames over X: plain image requests that are not waited for, or SDL's
// own update for large ones.
sdlsystem::Sender& sender();
// Called by the pacing: events that Xlib read already and holds in its queue.
bool inputQueued();
// Called by switchFullscreen over X: with a window manager, SDL asks it
// for full screen (or back) and the window manager's own state of the
// window must say so within a short wait; with none, the window is placed
// over its display (or back in the middle of it, at its size before) and
// takes the keyboard focus. When the window did not get there, it is put
// back as it was, and one line on stderr says so: false then.
bool switchFullscreen(SDL_Window* window, bool on);
// True while the window covers its display by our own placing (no window
// manager): SDL's flags do not say full screen then.
bool placedFullscreen();
// Called by screenSaverSet: ends the X server's screen saver suspension
// that SDL may leave behind, and sends what is queued, since the game may
// sleep next.
void screenSaverSet(bool blocked);

}  // namespace sdlx11
