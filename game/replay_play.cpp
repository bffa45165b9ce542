// Playing a replay's game again: the game's own set-up, foods and snake, driven by the file's events.
#include "replay_play.h"

#include <cinttypes>
#include <cstdio>

#include "../platform/sound.h"
#include "../platform/translate.h"
#include "board.h"
#include "random.h"

// The initialisers copy settings and the random state before the body overwrites both, since the
// destructor restores from these copies.
ReplayRulesInPlay::ReplayRulesInPlay(const Replay& replay, bool muted)
    : settings_(settings), random_(gameRandomState()), muted_(muted) {
    if (muted_) muteSounds(true);
    replay.rules.applyTo(settings);
    seedGameRandom(replay.seed);
}

ReplayRulesInPlay::~ReplayRulesInPlay() {
    if (muted_) muteSounds(false);
    seedGameRandom(random_);
    settings = settings_;
}

ReplayStepper::ReplayStepper(const Replay& replay) : replay_(replay), reader_(replay.events) {
    // Set before newGame because Snake::init leaves lastStep alone. The game's clock starts at 0:
    // with 40 ms gone since the last step, lastStep is -40 and a wait of 100 ms ends at 60.
    snake_.lastStep = -static_cast<std::int64_t>(replay_.sinceLastStep);
    screen_.newGame(snake_);
    screen_.spawnFood(static_cast<int>(CELL_NORMAL_FOOD));
}

// Only runPass counts passesLeft_ down, so asking twice without running gives the same pass again.
// A Turn or Steps event of value 5 stands for five passes, the other kinds for one.
bool ReplayStepper::nextPass(std::int64_t* at, ReplayEvent::Kind* kind) {
    // A loop, because a Turn may hold 0 steps: it then only sets requested_ for the LateStep that
    // follows.
    while (passesLeft_ == 0) {
        if (!result_.mismatch.empty() || !reader_.next(event_)) return false;
        ++index_;
        switch (event_.kind) {
        case ReplayEvent::Kind::Turn:
            // Even directions are the diagonals. Snake::pass does not look at isMaster, so they
            // must be refused here.
            if (!snake_.isMaster && event_.direction % 2 == 0) {
                mismatch(N_("a diagonal turn with MASTER SNAKE off"));
                return false;
            }
            requested_ = event_.direction;
            [[fallthrough]];
        case ReplayEvent::Kind::Steps: passesLeft_ = event_.value; break;
        default: passesLeft_ = 1; break;
        }
    }
    // A mismatch can come up with passes of the event still left, and then the loop above is not
    // entered.
    if (!result_.mismatch.empty()) return false;
    const std::int64_t value = static_cast<std::int64_t>(event_.value);
    switch (event_.kind) {
    case ReplayEvent::Kind::Turn:
    case ReplayEvent::Kind::Steps: *at = snake_.lastStep + snake_.stepWait(); break;
    case ReplayEvent::Kind::LateStep: *at = snake_.lastStep + snake_.stepWait() + value; break;
    // With no effect there is no end to time, so last_ is given and effectEnd reports the mismatch
    // when the pass runs.
    case ReplayEvent::Kind::EffectEnd:
        *at = snake_.effectDuration == 0 ? last_ : snake_.effectStart + snake_.effectDuration + value;
        break;
    case ReplayEvent::Kind::Pause:
    case ReplayEvent::Kind::Resume:
    case ReplayEvent::Kind::End: *at = last_ + value; break;
    }
    *kind = event_.kind;
    return true;
}

// Needs a nextPass that returned true: passesLeft_ is unsigned and would wrap below 0. The times
// follow the same formulas as in nextPass, and the two must stay alike.
int ReplayStepper::runPass() {
    --passesLeft_;
    const std::int64_t value = static_cast<std::int64_t>(event_.value);
    switch (event_.kind) {
    case ReplayEvent::Kind::Turn:
    case ReplayEvent::Kind::Steps: return step(snake_.lastStep + snake_.stepWait());
    case ReplayEvent::Kind::LateStep: return step(snake_.lastStep + snake_.stepWait() + value);
    case ReplayEvent::Kind::EffectEnd: effectEnd(value); return STEP_NOT_DUE;
    case ReplayEvent::Kind::Pause:
    case ReplayEvent::Kind::Resume:
    case ReplayEvent::Kind::End: last_ += value; return STEP_NOT_DUE;
    }
    return STEP_NOT_DUE;
}

ReplayResult ReplayStepper::result() {
    if (result_.mismatch.empty()) {
        const bool diedInFile = replay_.outcome.end == GameEnd::Death;
        if (dead_ != diedInFile) {
            result_.mismatch = dead_ ? tr("the snake dies where the game goes on") : tr("the snake lives where it died");
        }
    }
    ReplayOutcome& o = result_.outcome;
    o.score = snake_.score;
    o.length = static_cast<std::uint32_t>(snake_.length);
    o.steps = snake_.steps;
    o.duration = static_cast<std::uint32_t>(last_ > MAX_REPLAY_DURATION ? MAX_REPLAY_DURATION : last_);
    o.board = boardDigest();
    // Play can only tell death from survival, which dead_ has settled above, so the kind of end is
    // taken from the file.
    o.end = replay_.outcome.end;
    return result_;
}

void ReplayStepper::mismatch(const char* what) {
    result_.mismatch = fill(tr("event %s: %s"), {std::to_string(index_), tr(what)});
}

// One pass of the snake that must step, at time t.
int ReplayStepper::step(std::int64_t t) {
    if (dead_) return mismatch(N_("a step after the snake died")), STEP_NOT_DUE;
    // After a pause a step can be overdue: with last_ at 900 and the step due at 850, a plain step
    // is refused, while a LateStep of 60 runs at 910.
    if (t < last_) return mismatch(N_("a step before the event it follows")), STEP_NOT_DUE;
    snake_.nextDirection = requested_;
    const std::uint32_t before = snake_.steps;
    const int result = snake_.stepAt(t);
    last_ = t;
    // The step count decides, as stepAt's result cannot: STEP_DEAD also comes back from a pass
    // without a step.
    if (snake_.steps == before) return mismatch(N_("a step that is not due")), result;
    // Snake::pass ignores a reversal, so asking for 5 while going 1 leaves the direction at 1 and
    // shows here.
    if (snake_.direction != requested_) return mismatch(N_("a turn the snake cannot take")), result;
    if (result == STEP_DEAD) {
        dead_ = true;
    } else if (result == static_cast<int>(CELL_NORMAL_FOOD)) {
        screen_.spawnAfterMeal();
    }
    return result;
}

// A pass of the snake in which only its effect ends, late ms after due.
void ReplayStepper::effectEnd(std::int64_t late) {
    // dead_ is tested separately because die() also sets effectDuration.
    if (dead_ || snake_.effectDuration == 0) return mismatch(N_("the end of an effect the snake does not have"));
    const std::int64_t t = snake_.effectStart + snake_.effectDuration + late;
    if (t < last_) return mismatch(N_("an effect ending before the event it follows"));
    const std::uint32_t before = snake_.steps;
    snake_.stepAt(t);
    last_ = t;
    if (snake_.steps != before || snake_.effectDuration != 0) mismatch(N_("an effect end that is not one"));
}

ReplayResult playReplay(const Replay& replay) {
    // Declared before the stepper, so it is destroyed after it; the result is taken while the
    // replay's rules still hold.
    const ReplayRulesInPlay rules(replay, true);
    ReplayStepper stepper(replay);
    std::int64_t at = 0;
    ReplayEvent::Kind kind;
    while (stepper.nextPass(&at, &kind)) stepper.runPass();
    return stepper.result();
}

std::string outcomeLine(const ReplayOutcome& o) {
    char line[160];
    std::snprintf(line, sizeof line, "score %d length %u steps %u duration %u ms board %016" PRIx64,
                  static_cast<int>(o.score), static_cast<unsigned>(o.length), static_cast<unsigned>(o.steps),
                  static_cast<unsigned>(o.duration), o.board);
    return line;
}
