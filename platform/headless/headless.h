// Test control of the headless backend: a virtual clock and scripted input.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "../keys.h"
#include "../nav.h"
#include "../scale.h"
#include "../video.h"

namespace headless {

// Thrown from a pacing wait once the virtual clock passes the time limit,
// so that a test whose script never ends the flow fails instead of hanging.
struct TimeLimitReached : std::runtime_error {
    TimeLimitReached() : std::runtime_error("headless time limit reached") {}
};

// Start afresh: clock at startTick (also the process start), no script, all
// keys up, focus kept, window scale back to the default (1 here: there is
// no display), no mouse messages, empty sound log, window closed, time
// limit ten virtual minutes from now.
void reset(std::uint32_t startTick = 1000);

// The virtual tick counter.
std::uint32_t now();
// Move the virtual clock on by ms, firing what the script holds meanwhile.
// The time limit moves on by ms too: it is there to stop the game's own
// loops, not the time a test asks for (which may be weeks).
void advance(std::uint64_t ms);
void setTimeLimit(std::uint32_t tick);

// Script: run fn when the virtual clock reaches tick (in tick order, then
// in the order given).
void at(std::uint32_t tick, std::function<void()> fn);
// Keys by the game key's own letter (or Esc). A key going down is also a
// key press (keys.h).
void keyAt(std::uint32_t tick, Key key, bool down);
void setKey(Key key, bool down);
// Any physical key the game listens to: an arrow, a keypad digit, a letter.
void setPhysicalKey(PhysicalKey key, bool down);
// The window loses the keyboard focus at tick.
void focusLostAt(std::uint32_t tick);
// Mouse messages in window client pixels; at a window scale above 1 they
// are mapped back to canvas pixels as the real window does.
void mouseAt(std::uint32_t tick, std::uint32_t kind, int x, int y);
// A move to (x, y), a left press and a left release, all at tick.
void clickAt(std::uint32_t tick, int x, int y);
// A navigation press (a key or pad button going down) at tick.
void navAt(std::uint32_t tick, NavPress press);
// The window is minimised (false) or shown again (true) at tick; it opens
// shown.
void shownAt(std::uint32_t tick, bool shown);
// What the game asked of the pad: the diagonals switch, and how many
// rumbles since reset.
bool padDiagonals();
int rumbles();
// The scale the window was opened at (0 when smaller than 1).
int windowScale();
// The usable area of the virtual display the next window opens on (unknown
// after reset: the window then opens at the scale asked for, or 1).
void setScreen(int width, int height);
// The player switches between window and full screen at tick (F11).
void fullscreenSwitchAt(std::uint32_t tick);
bool isFullscreen();
// Where the picture lies in the window, or on the screen in full screen.
View shownView();
// True while the game keeps the screen saver away (and the window is shown).
bool screenSaverBlocked();

// The next openWindow fails with this reason (as with no display).
void failNextOpen(const std::string& reason);
bool windowIsOpen();

struct SoundEvent {
    std::uint32_t tick;
    std::string path;  // host path
};
const std::vector<SoundEvent>& sounds();

// How many pacing waits (idleUntil calls) ran since reset.
std::uint64_t waits();

// With on, every pacing wait that finds the shown image changed notes the
// tick and a digest of the whole image: the frames a player would see.
struct Frame {
    std::uint32_t tick;
    std::uint64_t digest;
};
void recordFrames(bool on);
const std::vector<Frame>& frames();

// A pixel of the image the window shows (window coordinates).
Color shownPixel(int x, int y);
// A pixel of the canvas being drawn on (window coordinates).
Color canvasPixel(int x, int y);

}  // namespace headless
