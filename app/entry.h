// The whole run of the game, from opening the window to the farewell.
#pragma once

// Returns the process exit code: 0, or 1 when the window cannot be opened.
int runProgram();
