// Playing a replay's game again without a clock, input or sound, to check its outcome.
#pragma once

#include <string>

#include "replay.h"

// What playing a replay again gave.
struct ReplayResult {
    ReplayOutcome outcome;  // as the game stood at its end, or where it left the events
    // Empty when every event happened as the file says; otherwise where the
    // game left them ("event 12: a step that is not due").
    std::string mismatch;
    bool matches(const Replay& replay) const {
        return mismatch.empty() && outcome.sameResult(replay.outcome) && outcome.end == replay.outcome.end;
    }
};

// Plays the replay's game on the board with its rules and seed, each pass
// of the snake at the time its events give, as fast as it can: no clock is
// read, and no sound is played. The settings record and the random
// generator are as before afterwards; the board holds the game's end.
ReplayResult playReplay(const Replay& replay);

// "score 42 length 17 steps 3120 duration 131072 ms board 0123456789abcdef"
std::string outcomeLine(const ReplayOutcome& outcome);
