// Recording the game being played as a replay.
#pragma once

#include <cstdint>
#include <string>

#include "replay.h"

class Snake;

// The play loop starts it with each game and lets each pass of the snake go
// through it; what changed the game is noted as it happens, in the form the
// replay file keeps, so that a pass costs a few comparisons.
class GameRecorder {
public:
    GameRecorder();
    GameRecorder(const GameRecorder&) = delete;
    GameRecorder& operator=(const GameRecorder&) = delete;
    // Called just before the board and the snake are set up for a game:
    // takes the rules in settings, the random generator's state, the time,
    // and the snake's last step (which a new game keeps).
    void begin(const Snake& snake);
    // The snake's pass at the process clock's reading now: Snake::stepAt.
    int step(Snake& snake);
    // The pause screen opens and closes.
    void pause();
    void resume();
    // The game ended, by death or by going back to the menu: its replay.
    // Empty when no game was begun, or when the game was too long to keep
    // (one line on stderr says so).
    std::string finish(const Snake& snake, GameEnd end);
    // The replay whose file finish returned, until the next begin.
    const Replay& finished() const { return replay_; }

private:
    enum class Open { None, Steps, Turn };
    void noteStep(std::int64_t late, int direction, std::int64_t now);
    void noteOther(ReplayEvent::Kind kind, std::int64_t value, std::int64_t now);
    void flush();

    bool active_ = false;
    Replay replay_;
    EventWriter writer_;
    std::int64_t start_ = 0;      // the clock when the game began
    std::int64_t lastEvent_ = 0;  // the clock at the last event noted
    int direction_ = 0;           // the snake's direction after the last step
    Open open_ = Open::None;      // steps when due not yet written
    int openDirection_ = 0;
    std::uint64_t openCount_ = 0;
};
