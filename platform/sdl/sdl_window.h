// What the SDL backend's video, input and timer files share: the window's state and the calls between them.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "../backend.h"
#include "../scale.h"

namespace sdlwindow {

constexpr std::uint64_t NS_PER_MS = 1000000;
constexpr std::uint64_t NS_PER_S = 1000000000;
// Refresh rate assumed when the display does not tell (or tells nonsense).
constexpr int DEFAULT_REFRESH_HZ = 60;

// The window's state that more than one file reads: the events (input.cpp)
// change it, the frames (video.cpp) and the pacing (timer.cpp) act on it,
// and each system's sleep looks at eventsMayWait. It is one record because
// these fields are one window's changes seen from three sides: a field
// written by the events is read by the frames or the pacing in the same
// pass, and splitting them would only add calls between the files. What
// one file alone keeps lives in that file (video.cpp: how the window
// opens, its frame rate and the screen saver; input.cpp: the keys held;
// timer.cpp: when input last came).
struct WindowState {
    SDL_Window* window = nullptr;
    std::uint64_t nextFrameNs = 0;  // no frame before this moment
    RowSpan pendingRows = NO_CHANGE;  // the rows of the shown image that changed since the last frame
    bool exposed = false;           // the window system lost our pixels: show them again
    bool surfaceLost = false;       // the window surface was recreated: convert again
    std::uint32_t buttons = 0;      // mouse buttons down, as SDL_BUTTON masks
    View view{0, 0, WINDOW_WIDTH, WINDOW_HEIGHT};  // where the picture lies in the window
    bool focusLost = false;         // lost the keyboard focus since takeFocusLost last looked
    bool eventsMayWait = true;      // read events before trusting the connection's silence
    std::uint64_t lastPumpNs = 0;   // when events were last read
    bool shown = true;              // not minimised or hidden: frames are shown
    // Something the game reads changed while events were read: a key, a
    // press, a mouse message, the focus, a pad, the window shown again.
    bool inputCame = false;
};

// The one window's state, kept in video.cpp.
extern WindowState state;

// In input.cpp: called by idleUntil when events are to be read: reads every waiting window event.
void pumpEvents();
// In input.cpp: called by pumpEvents after the events and by openWindow: notes the game keys held.
void readHeldKeys();

// In video.cpp: called by idleUntil on every pass while the window is open, to show a frame when one is due.
bool serveFrame(std::uint64_t nowNs);
// In video.cpp: called by pumpEvents for F11 and Alt+Enter: switches between
// window and full screen, and remembers the choice in display.conf.
void toggleFullscreen();
// In video.cpp: called by pumpEvents when the window is minimised or shown
// again, and by allowScreenSaver: tells SDL whether to keep the screen saver away.
void applyScreenSaver();

}  // namespace sdlwindow
