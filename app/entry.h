// The whole run of the game, from opening the window to the farewell.
#pragma once

struct Replay;

// Returns the process exit code: 0, or 1 when the window cannot be opened.
// With a replay, plays it in the window (after the opening, needing none of
// the data files), waits for a key or BACK, and ends there.
int runProgram(const Replay* replay = nullptr);
