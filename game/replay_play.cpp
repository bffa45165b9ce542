// Playing a replay's game again: the game's own set-up, foods and snake, driven by the file's events.
#include "replay_play.h"

#include <cinttypes>
#include <cstdio>

#include "../app/settings.h"
#include "../platform/sound.h"
#include "../platform/translate.h"
#include "board.h"
#include "game_interface.h"
#include "random.h"
#include "snake.h"

namespace {

// Puts the settings, the random generator and the sound back as they were.
class Restore {
public:
    Restore() : settings_(settings), random_(gameRandomState()) { muteSounds(true); }
    ~Restore() {
        muteSounds(false);
        seedGameRandom(random_);
        settings = settings_;
    }
    Restore(const Restore&) = delete;
    Restore& operator=(const Restore&) = delete;

private:
    Settings settings_;
    std::uint32_t random_;
};

class Playback {
public:
    explicit Playback(const Replay& replay) : replay_(replay) {}

    ReplayResult run() {
        GameInterface game;
        snake_.lastStep = -static_cast<std::int64_t>(replay_.sinceLastStep);
        game.newGame(snake_);
        game.spawnFood(static_cast<int>(CELL_NORMAL_FOOD));

        EventReader reader(replay_.events);
        ReplayEvent event;
        while (result_.mismatch.empty() && reader.next(event)) {
            ++index_;
            switch (event.kind) {
            case ReplayEvent::Kind::Turn:
                if (!snake_.isMaster && event.direction % 2 == 0) {
                    mismatch(N_("a diagonal turn with MASTER SNAKE off"));
                    break;
                }
                requested_ = event.direction;
                [[fallthrough]];
            case ReplayEvent::Kind::Steps:
                for (std::uint64_t i = 0; i < event.value && result_.mismatch.empty(); ++i) {
                    step(game, snake_.lastStep + snake_.stepWait());
                }
                break;
            case ReplayEvent::Kind::LateStep:
                step(game, snake_.lastStep + snake_.stepWait() + static_cast<std::int64_t>(event.value));
                break;
            case ReplayEvent::Kind::EffectEnd: effectEnd(static_cast<std::int64_t>(event.value)); break;
            case ReplayEvent::Kind::Pause:
            case ReplayEvent::Kind::Resume:
            case ReplayEvent::Kind::End: last_ += static_cast<std::int64_t>(event.value); break;
            }
        }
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
        o.end = replay_.outcome.end;
        return result_;
    }

private:
    // what, marked for the catalogues, said of the event now read.
    void mismatch(const char* what) { result_.mismatch = fill(tr("event %s: %s"), {std::to_string(index_), tr(what)}); }

    // One pass of the snake that must step, at time t.
    void step(GameInterface& game, std::int64_t t) {
        if (dead_) return mismatch(N_("a step after the snake died"));
        if (t < last_) return mismatch(N_("a step before the event it follows"));
        snake_.nextDirection = requested_;
        const std::uint32_t before = snake_.steps;
        const int result = snake_.stepAt(t);
        last_ = t;
        if (snake_.steps == before) return mismatch(N_("a step that is not due"));
        if (snake_.direction != requested_) return mismatch(N_("a turn the snake cannot take"));
        if (result == STEP_DEAD) {
            dead_ = true;
        } else if (result == static_cast<int>(CELL_NORMAL_FOOD)) {
            game.spawnAfterMeal();
        }
    }

    // A pass of the snake in which only its effect ends, late ms after due.
    void effectEnd(std::int64_t late) {
        if (dead_ || snake_.effectDuration == 0) return mismatch(N_("the end of an effect the snake does not have"));
        const std::int64_t t = snake_.effectStart + snake_.effectDuration + late;
        if (t < last_) return mismatch(N_("an effect ending before the event it follows"));
        const std::uint32_t before = snake_.steps;
        snake_.stepAt(t);
        last_ = t;
        if (snake_.steps != before || snake_.effectDuration != 0) mismatch(N_("an effect end that is not one"));
    }

    const Replay& replay_;
    Snake snake_;
    ReplayResult result_;
    std::uint32_t index_ = 0;
    std::int64_t last_ = 0;  // ms since the start at the last event
    int requested_ = 0;
    bool dead_ = false;
};

}  // namespace

ReplayResult playReplay(const Replay& replay) {
    const Restore restore;
    replay.rules.applyTo(settings);
    seedGameRandom(replay.seed);
    return Playback(replay).run();
}

std::string outcomeLine(const ReplayOutcome& o) {
    char line[160];
    std::snprintf(line, sizeof line, "score %d length %u steps %u duration %u ms board %016" PRIx64,
                  static_cast<int>(o.score), static_cast<unsigned>(o.length), static_cast<unsigned>(o.steps),
                  static_cast<unsigned>(o.duration), o.board);
    return line;
}
