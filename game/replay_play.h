// Playing a replay's game again: pass by pass at the times its events give, for watching it or, without a clock, input or sound, for checking its outcome.
#pragma once

#include <cstdint>
#include <string>

#include "../app/settings.h"
#include "game_interface.h"
#include "replay.h"
#include "snake.h"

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

// While it lives, the replay's rules are in settings (which keeps the
// player's high score) and its seed in the random generator; both are put
// back as they were afterwards. Muted, no sound plays meanwhile.
class ReplayRulesInPlay {
public:
    ReplayRulesInPlay(const Replay& replay, bool muted);
    ~ReplayRulesInPlay();
    ReplayRulesInPlay(const ReplayRulesInPlay&) = delete;
    ReplayRulesInPlay& operator=(const ReplayRulesInPlay&) = delete;

private:
    Settings settings_;
    std::uint32_t random_;
    bool muted_;
};

// The replay's game on the board, one pass of the snake at a time. Made
// while a ReplayRulesInPlay of the same replay lives: it sets up the board
// and draws it, as a new game does.
class ReplayStepper {
public:
    explicit ReplayStepper(const Replay& replay);
    ReplayStepper(const ReplayStepper&) = delete;
    ReplayStepper& operator=(const ReplayStepper&) = delete;

    // The game's time (ms from its start) of the next pass and what kind of
    // event it belongs to; false when the events are over, or the game left
    // them.
    bool nextPass(std::int64_t* at, ReplayEvent::Kind* kind);
    // Runs the pass nextPass gave: what Snake::stepAt returned, or
    // STEP_NOT_DUE for a pause, a resume or the end.
    int runPass();
    // The game's time of the last pass.
    std::int64_t now() const { return last_; }
    const Snake& snake() const { return snake_; }
    // The outcome, once nextPass has said there is nothing more.
    ReplayResult result();

private:
    // what, marked for the catalogues, said of the event now read.
    void mismatch(const char* what);
    int step(std::int64_t t);
    void effectEnd(std::int64_t late);

    const Replay& replay_;
    GameInterface screen_;
    Snake snake_;
    EventReader reader_;
    ReplayEvent event_;
    std::uint64_t passesLeft_ = 0;  // of event_
    ReplayResult result_;
    std::uint32_t index_ = 0;
    std::int64_t last_ = 0;  // ms since the start at the last event
    int requested_ = 0;
    bool dead_ = false;
};

// Plays the replay's game on the board with its rules and seed, each pass
// of the snake at the time its events give, as fast as it can: no clock is
// read, and no sound is played. The settings record and the random
// generator are as before afterwards; the board holds the game's end.
ReplayResult playReplay(const Replay& replay);

// "score 42 length 17 steps 3120 duration 131072 ms board 0123456789abcdef"
std::string outcomeLine(const ReplayOutcome& outcome);
