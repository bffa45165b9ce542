// The player's replays, last.s3r and best.s3r beside the settings file, and checking a replay file.
#pragma once

#include <string>

// The game just played, and the game that set the high score.
extern const char* const LAST_REPLAY;  // "last.s3r"
extern const char* const BEST_REPLAY;  // "best.s3r"

// The host path of a replay in the folder of the player's settings file.
std::string replayPath(const char* name);

// Writes a replay file whole or not at all, in the same safe way as the
// settings file. False, after one line on stderr naming the file and the
// reason, when it could not be written.
bool writeReplayFile(const std::string& path, const std::string& bytes);

// Called when a game ends: its replay becomes last.s3r (nothing happens
// for an empty one).
void saveLastReplay(const std::string& bytes);

// snake3 --verify FILE: plays the replay's game again, with no window, no
// sound and no clock, and prints its outcome on one line. 0 when it is the
// outcome the file records, 1 when it differs, 2 when the file cannot be
// read (one line on stderr says why).
int verifyReplayFile(const std::string& path);
