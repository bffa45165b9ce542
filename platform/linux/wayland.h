// Frames sent to a window of SDL's Wayland driver in shared-memory buffers of our own, past SDL.
#pragma once

#include <SDL.h>

struct wl_display;
struct wl_surface;

namespace sdlwayland {

// Called by the Linux system's windowOpened when SDL's Wayland driver
// opened the window: binds
// the compositor's shared memory on a queue of our own. False when it
// cannot; SDL's window surface is used then.
bool start(wl_display* display, wl_surface* window);
// Called by the Linux system's videoStopping, and when frames leave
// Wayland, before SDL destroys the window.
void stop();
// True between a successful start and stop: frames go through here.
bool active();
// The display's connection, which the Linux sleep (sleepUntil) watches.
int connection();

// Called by present, through the Wayland sender, instead of SDL's window
// surface: the window's picture
// as the game last made it, the size of the window in pixels (made again,
// black, when that changed; null when it cannot be made).
SDL_Surface* image(SDL_Window* window);
// Called by present, through the Wayland sender, after it changed pixels
// of image(): the window shows
// the rectangle left..right, top..bottom (edges included) as image() holds
// it, at once or, when the compositor still holds both buffers, as soon as
// it gives one back.
void send(int left, int top, int right, int bottom);
// Called by present and serveFrame, through the Wayland sender, when the
// window must show all of its
// picture again (new, exposed, shown, focused): sends it whole and commits
// SDL's surface, so that changes of the title bar's show as well.
void showAgain();
// Called by pumpEvents (the Linux system's eventsRead) after it read the
// window's events: commits SDL's
// surface again, twice after each showAgain. A change of focus reaches SDL
// as a keyboard's focus and as the window's new state, which may come in
// different readings; SDL reports only the first, while libdecor redraws
// the title bar for the second, and that shows only once SDL's surface is
// committed. Each commit brings SDL an answer from the compositor, which
// makes the next reading come.
void eventsRead();
// Called by the Linux sleep (sleepUntil) before each sleep: takes the
// buffers the compositor gave back, sends a frame that waited for one, and
// sends every request still queued, so that nothing waits while the game sleeps.
void settle();
// Called by the Linux sleep when something woke it over Wayland: reads what
// came on the connection, takes the buffers given back among it, and says
// whether the window's events must be read: false only when all that came
// was ours (a buffer given back, which comes after every frame).
bool readWhatCame();

}  // namespace sdlwayland
