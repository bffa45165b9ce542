// Key state: which of the game's keys are held down right now.
#pragma once

// The keys the game reads, by their position on the keyboard (the letters
// are where they sit on a QWERTY layout, whatever the layout is).
enum class Key { Escape, W, E, D, C, S, X, Z, A, Q, P };

// Called by pollKeys in every pass of the menu and the game: true while the
// key is held, as of the last time the window's events were read (every
// pacing wait reads them).
bool keyDown(Key key);
