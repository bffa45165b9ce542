// The player's replays, last.s3r and best.s3r beside the settings file, and checking a replay file.
#pragma once

#include <string>

struct Replay;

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

// The longest share link read: the base64url of the largest replay, and
// room for the page's address before it.
constexpr std::size_t MAX_REPLAY_LINK = 4096 + 1024 * 1024 / 3 * 4 + 4;

// Reads a replay to watch: the file at pathOrLink, or the text of the
// page's share link ("...#replay=" and the file in base64url). False, with
// why in one line (naming the file), when it is not a whole replay.
bool readReplay(const std::string& pathOrLink, Replay& replay, std::string& why);

// The bytes that base64url text (RFC 4648, padding optional) stands for;
// false when text holds anything else.
bool decodeBase64Url(const std::string& text, std::string& bytes);
