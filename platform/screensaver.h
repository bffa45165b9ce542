// The screen saver and the screen lock: kept away during play only.
#pragma once

// Called by the game screen: false while a game (or a replay) runs and is
// not paused, true when it pauses, ends or leaves. The window allows the screen saver
// on every other screen and whenever it is minimised, whatever is asked.
void allowScreenSaver(bool allow);

// Keeps the screen saver away while it lives; lets it come back however its
// scope is left.
struct ScreenSaverBlock {
    ScreenSaverBlock() { allowScreenSaver(false); }
    ~ScreenSaverBlock() { allowScreenSaver(true); }
    ScreenSaverBlock(const ScreenSaverBlock&) = delete;
    ScreenSaverBlock& operator=(const ScreenSaverBlock&) = delete;
};
