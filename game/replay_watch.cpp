// Watching a replay: the stepper's passes paced by the real clock, with the panel's mark, pause, speed and BACK.
#include "replay_watch.h"

#include <algorithm>
#include <cstdint>

#include "../platform/clock.h"
#include "../platform/keys.h"
#include "../platform/nav.h"
#include "../platform/pad.h"
#include "../platform/screensaver.h"
#include "../platform/sound.h"
#include "../app/sounds.h"
#include "../screens/system_screens.h"
#include "board.h"
#include "message_interface.h"
#include "replay_play.h"

namespace {

// A pause or the end of a game recorded longer than this is shown for this
// long: the game's own time goes on while nothing moves.
constexpr std::int64_t LONGEST_STILL = 1000;
constexpr int FAST = 4;

class Watch {
public:
    Watch(const Replay& replay, MessageInterface& panel) : replay_(replay), panel_(panel) {}

    // Plays the replay until its end, or until the player ends it (then the
    // rest is played at once, unheard, so that the end shows all the same).
    void run() {
        const ScreenSaverBlock noScreenSaver;
        clearRect(4, 4, 596, 596);
        drawColumn();
        ReplayStepper stepper(replay_);
        restorePanel(stepper);
        playSound(SOUND_START);
        clearNavPresses();
        clearKeyPresses();
        std::int64_t clock = elapsedMs();
        std::int64_t at = 0;
        ReplayEvent::Kind kind = ReplayEvent::Kind::Steps;
        bool more = stepper.nextPass(&at, &kind);
        // When the next pass shows: a long pause or a long wait for the end
        // shows for LONGEST_STILL, and the game's time jumps over the rest.
        auto shownAt = [&] {
            const bool still = kind == ReplayEvent::Kind::Pause || kind == ReplayEvent::Kind::Resume ||
                               kind == ReplayEvent::Kind::End;
            return still ? std::min(at, stepper.now() + LONGEST_STILL) : at;
        };
        while (more) {
            if (!readInput()) {
                // Ended by the player: the rest at once, unheard.
                muteSounds(true);
                while (more) {
                    show(stepper.runPass(), stepper);
                    more = stepper.nextPass(&at, &kind);
                }
                muteSounds(false);
                break;
            }
            if (pauseWanted_) {
                pause(stepper);
                clock = elapsedMs();
            }
            const std::int64_t now = elapsedMs();
            gameTime_ += (now - clock) * speed_;
            clock = now;
            while (more && shownAt() <= gameTime_) {
                gameTime_ = std::max(gameTime_, at);
                show(stepper.runPass(), stepper);
                more = stepper.nextPass(&at, &kind);
            }
            flushBatch();
            if (!more) break;
            const std::int64_t due = (shownAt() - gameTime_ + speed_ - 1) / speed_;
            waitPasses(1, static_cast<std::uint32_t>(std::clamp<std::int64_t>(due, 1, UNTIL_INPUT - 1)));
        }
        // The panel shows the end as play left it.
        clearRect(COLUMN_LEFT, SLOT_1, COLUMN_LEFT + BUTTON_WIDTH, SLOT_2 + BUTTON_HEIGHT);
        flushBatch();
    }

private:
    // What the pass brought, shown on the panel as play shows it.
    void show(int result, const ReplayStepper& stepper) {
        const Snake& snake = stepper.snake();
        if (result == STEP_DEAD) {
            rumblePads();
            playSound(SOUND_DEAD);
        } else if (isFoodCode(static_cast<std::uint32_t>(result))) {
            panel_.showScore(snake.score);
            panel_.showTimeLeft(snake, stepper.now());
        } else if (result == STEP_MOVED || result == STEP_NOT_DUE) {
            panel_.showTimeLeft(snake, stepper.now());
        }
    }

    // The pass's keys, pad and buttons; false when the player ends the
    // replay.
    bool readInput() {
        pumpMouse();
        NavPress press;
        while (takeNavPress(&press)) {
            switch (press) {
            case NavPress::Back: return false;
            case NavPress::Accept:
            case NavPress::Pause:
            case NavPress::Start: pauseWanted_ = true; break;
            case NavPress::Speed: switchSpeed(); break;
            default: break;
            }
        }
        clearKeyPresses();
        if (columnButton(SLOT_1, PAUSE_CAPTION).isClicked()) pauseWanted_ = true;
        if (columnButton(SLOT_2, speedCaption()).isClicked()) switchSpeed();
        if (columnButton(SLOT_BOTTOM, BACK_CAPTION).isClicked()) return false;
        return true;
    }

    const std::wstring& speedCaption() const { return speed_ == 1 ? FAST_FORWARD_CAPTION : NORMAL_SPEED_CAPTION; }

    void switchSpeed() {
        speed_ = speed_ == 1 ? FAST : 1;
        clearRect(COLUMN_LEFT, SLOT_2, COLUMN_LEFT + BUTTON_WIDTH, SLOT_2 + BUTTON_HEIGHT);
        columnButton(SLOT_2, speedCaption()).draw();
        panel_.showReplayMark(true, speed_ != 1);
    }

    // The pause screen, as in play: the legend on the panel, BACK to go on.
    void pause(const ReplayStepper& stepper) {
        pauseWanted_ = false;
        panel_.paint();
        {
            const ScreenSaverAllowed allowed;
            PauseInterface pause;
            pause.run();
            pause.erase();
        }
        restorePanel(stepper);
        drawColumn();
        clearNavPresses();
    }

    void drawColumn() {
        clearRect(624, 274, 774, 600);
        columnButton(SLOT_1, PAUSE_CAPTION).draw();
        columnButton(SLOT_2, speedCaption()).draw();
        columnButton(SLOT_BOTTOM, BACK_CAPTION).draw();
    }

    void restorePanel(const ReplayStepper& stepper) {
        panel_.restore(stepper.snake(), stepper.now());
        panel_.showReplayMark(true, speed_ != 1);
    }

    // The screen saver may come while the replay is paused.
    struct ScreenSaverAllowed {
        ScreenSaverAllowed() { allowScreenSaver(true); }
        ~ScreenSaverAllowed() { allowScreenSaver(false); }
        ScreenSaverAllowed(const ScreenSaverAllowed&) = delete;
        ScreenSaverAllowed& operator=(const ScreenSaverAllowed&) = delete;
    };

    const Replay& replay_;
    MessageInterface& panel_;
    std::int64_t gameTime_ = 0;  // the game's time shown now
    int speed_ = 1;
    bool pauseWanted_ = false;
};

// After the end, the last board stays until BACK (or, with anyPress, any
// press or game key).
void waitForBack(bool anyPress) {
    ButtonNav nav({0}, 0);
    if (anyPress) nav.backOnAnyPress();
    clearKeyPresses();
    for (;;) {
        nav.takeInput(pumpMouse());
        Key key;
        const bool gameKey = anyPress && takeKeyPress(&key);
        if (nav.isClicked(columnButton(SLOT_BOTTOM, BACK_CAPTION)) || gameKey) return;
        flushBatch();
        waitPasses(10, UNTIL_INPUT);
    }
}

}  // namespace

void watchReplay(const Replay& replay, MessageInterface& panel, WatchFrom from) {
    {
        const ReplayRulesInPlay rules(replay, false);
        Watch(replay, panel).run();
    }
    if (from == WatchFrom::GameOver) {
        panel.showReplayMark(false);
        clearRect(COLUMN_LEFT, SLOT_BOTTOM, COLUMN_LEFT + BUTTON_WIDTH, SLOT_BOTTOM + BUTTON_HEIGHT);
        return;
    }
    waitForBack(from == WatchFrom::File);
}

void watchReplayAlone(const Replay& replay, WatchFrom from) {
    eraseScreen();
    {
        MessageInterface panel;
        watchReplay(replay, panel, from);
    }
    eraseScreen();
}
