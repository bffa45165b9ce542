// Recording a game: its rules and seed, then each step, turn, effect end and pause as it happens.
#include "replay_record.h"

#include <algorithm>
#include <cstdio>

#include "../app/settings.h"
#include "../platform/clock.h"
#include "../platform/translate.h"
#include "board.h"
#include "random.h"
#include "snake.h"

namespace {
// Room for the events of a long game, made once per game.
constexpr std::size_t EVENTS_RESERVE = 64 * 1024;
}  // namespace

// replay_ is declared before writer_, so its events exist when the writer is bound to them.
GameRecorder::GameRecorder() : writer_(replay_.events) {}

void GameRecorder::begin(const Snake& snake) {
    replay_.events.clear();
    replay_.events.reserve(EVENTS_RESERVE);
    writer_ = EventWriter(replay_.events);
    replay_.gameVersion = SNAKE3_VERSION;
    replay_.rules = ReplayRules::of(settings);
    replay_.seed = gameRandomState();
    start_ = elapsedMs();
    // The stepper turns this into a negative lastStep, so that the first step falls due as it did
    // in play. A last step later than start_ counts as 0.
    replay_.sinceLastStep =
        static_cast<std::uint32_t>(std::clamp<std::int64_t>(start_ - snake.lastStep, 0, MAX_REPLAY_DURATION));
    lastEvent_ = start_;
    // A new snake also has direction 0, so its first step in a real direction opens a Turn.
    direction_ = 0;
    open_ = Open::None;
    openCount_ = 0;
    active_ = true;
}

int GameRecorder::step(Snake& snake) {
    const std::int64_t now = elapsedMs();
    if (!active_) return snake.stepAt(now);
    const std::uint32_t stepsBefore = snake.steps;
    // Due time and effect end are read before stepAt, because the pass overwrites lastStep,
    // direction and the effect.
    const std::int64_t due = snake.lastStep + snake.stepWait();
    const bool timed = snake.effectDuration != 0 && snake.effect != EFFECT_DEAD;
    const std::int64_t effectEnd = snake.effectStart + snake.effectDuration;
    const int result = snake.stepAt(now);
    // If an effect ends in the same pass as a step, only the step is noted: on replay, Snake::pass
    // ends the effect by itself at that time.
    if (snake.steps != stepsBefore) {
        noteStep(now - due, snake.direction, now);
    } else if (timed && snake.effectDuration == 0) {
        noteOther(ReplayEvent::Kind::EffectEnd, now - effectEnd, now);
    }
    return result;
}

void GameRecorder::pause() {
    const std::int64_t now = elapsedMs();
    if (active_) noteOther(ReplayEvent::Kind::Pause, now - lastEvent_, now);
}

void GameRecorder::resume() {
    const std::int64_t now = elapsedMs();
    if (active_) noteOther(ReplayEvent::Kind::Resume, now - lastEvent_, now);
}

// Steps on time are only counted, late ones written singly. A turn to 3 with four steps on time,
// then one 7 ms late, becomes a Turn of 4 and a LateStep of 7.
void GameRecorder::noteStep(std::int64_t late, int direction, std::int64_t now) {
    lastEvent_ = now;
    if (direction != direction_) {
        flush();
        direction_ = direction;
        open_ = Open::Turn;
        openDirection_ = direction;
    }
    if (late > 0) {
        flush();
        writer_.write({ReplayEvent::Kind::LateStep, static_cast<std::uint64_t>(late), 0});
        return;
    }
    if (open_ == Open::None) open_ = Open::Steps;
    ++openCount_;
}

// The open run is flushed first to keep the events in order. A negative value becomes 0, as the
// unsigned cast would make it huge.
void GameRecorder::noteOther(ReplayEvent::Kind kind, std::int64_t value, std::int64_t now) {
    flush();
    lastEvent_ = now;
    writer_.write({kind, static_cast<std::uint64_t>(std::max<std::int64_t>(value, 0)), 0});
}

void GameRecorder::flush() {
    // A Turn is written even with a count of 0, when its first step was late; otherwise the new
    // direction would be lost.
    if (open_ == Open::Turn) {
        writer_.write({ReplayEvent::Kind::Turn, openCount_, openDirection_});
    } else if (open_ == Open::Steps && openCount_ > 0) {
        writer_.write({ReplayEvent::Kind::Steps, openCount_, 0});
    }
    open_ = Open::None;
    openCount_ = 0;
}

std::string GameRecorder::finish(const Snake& snake, GameEnd end) {
    if (!active_) return {};
    active_ = false;
    const std::int64_t now = elapsedMs();
    // Written before count() and size() are read below, so that both include the End event.
    noteOther(ReplayEvent::Kind::End, now - lastEvent_, now);
    ReplayOutcome& o = replay_.outcome;
    o.score = snake.score;
    o.length = static_cast<std::uint32_t>(std::max(snake.length, 0));
    o.steps = snake.steps;
    o.duration = static_cast<std::uint32_t>(std::clamp<std::int64_t>(now - start_, 0, MAX_REPLAY_DURATION));
    o.board = boardDigest();
    o.end = end;
    replay_.eventCount = writer_.count();
    // The raw time is tested, since o.duration is already clamped to the limit.
    if (now - start_ > MAX_REPLAY_DURATION || snake.steps > MAX_REPLAY_STEPS ||
        replay_.events.size() > MAX_REPLAY_BYTES - 1024) {
        std::fprintf(stderr, "%s\n", tr("snake3: replay not kept: the game was longer than a replay can hold").c_str());
        return {};
    }
    return encodeReplay(replay_);
}
