// The game screen: the play loop with its keys, buttons, foods, pause and game over.
#include "game_interface.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "../app/replay_files.h"
#include "../app/settings.h"
#include "../app/sounds.h"
#include "../platform/clock.h"
#include "../platform/focus.h"
#include "../platform/keys.h"
#include "../platform/nav.h"
#include "../platform/pad.h"
#include "../platform/screensaver.h"
#include "../platform/sound.h"
#include "../screens/system_screens.h"
#include "board.h"
#include "food.h"
#include "message_interface.h"
#include "replay_record.h"
#include "replay_watch.h"
#include "snake.h"

namespace {

// The direction a game key steers in (clockwise from right, as the
// snake's), or 0 for a key that does not steer.
int directionOfKey(Key key) {
    switch (key) {
    case Key::W: return 7;  // up
    case Key::E: return 8;  // up-right
    case Key::D: return 1;  // right
    case Key::C: return 2;  // down-right
    case Key::S:
    case Key::X: return 3;  // down
    case Key::Z: return 4;  // down-left
    case Key::A: return 5;  // left
    case Key::Q: return 6;  // up-left
    default: return 0;
    }
}

// The direction of a steering key held now, for the moment play starts or
// resumes: the first held in the order W, E, D, C, S, X, Z, A, Q; 0 when
// none is.
int heldDirection() {
    static constexpr Key ORDER[] = {Key::W, Key::E, Key::D, Key::C, Key::S, Key::X, Key::Z, Key::A, Key::Q};
    for (Key key : ORDER) {
        if (keyDown(key)) return directionOfKey(key);
    }
    return 0;
}

constexpr int SPECIAL_KINDS[] = {CELL_INVINCIBLE_FOOD, CELL_POISONED_FOOD, CELL_SPEEDING_FOOD, CELL_SLOW_FOOD,
                                 CELL_INVISIBLE_FOOD};

}  // namespace

void GameInterface::paint() {
    playSound(SOUND_START);
    erase();
    columnButton(SLOT_1, PAUSE_CAPTION).draw();
    columnButton(SLOT_BOTTOM, BACK_TO_MENU_CAPTION).draw();
}

void GameInterface::redrawButtons() {
    clearRect(624, 274, 774, 600);
    columnButton(SLOT_1, PAUSE_CAPTION).draw();
    columnButton(SLOT_BOTTOM, BACK_TO_MENU_CAPTION).draw();
}

void GameInterface::erase() {
    eraseScreen();
}

void GameInterface::close() {
    columnButton(SLOT_1, L"").vanish();
    columnButton(SLOT_BOTTOM, L"").vanish();
    clearRect(4, 4, 596, 596);
}

void GameInterface::newGame(Snake& snake) {
    resetBoard();
    snake.init();
    setPadDiagonals(snake.isMaster);
    if (snake.place()) {
        snake.draw();
    }
}

void GameInterface::spawnFood(int kind) {
    std::unique_ptr<Food> food = makeFood(kind);
    if (!food) {
        return;
    }
    food->init();
    if (food->place()) {
        food->draw();
    }
}

void GameInterface::spawnAfterMeal() {
    spawnFood(CELL_NORMAL_FOOD);
    if (settings.showSpecial != 0) {
        for (int kind : SPECIAL_KINDS) {
            spawnFood(kind);
        }
    }
}

namespace {

// One showing of the game screen: the games played on it until the player
// goes back to the menu, and what the passes of its loop share. A pass
// reads the keys, serves the buttons, lets the snake step and then waits,
// in that order.
class Play {
public:
    explicit Play(GameInterface& screen)
        : screen_(screen), panel_(std::make_unique<MessageInterface>()), snake_(std::make_unique<Snake>()) {}

    int run() {
        screen_.paint();
        panel_->run();
        recorder_.begin(*snake_);
        screen_.newGame(*snake_);
        screen_.spawnFood(CELL_NORMAL_FOOD);
        steerByHeldKey();
        // Only a focus loss during play pauses: forget one from the menu.
        takeFocusLost();
        const ScreenSaverBlock noScreenSaver;
        for (;;) {
            readKeys();
            if (!serveButtons() || !takeStep()) {
                return 0;  // the panel, clearing its area, and the snake go here
            }
            pace();
        }
    }

private:
    // Steers by every direction pressed since the last pass, in the order
    // pressed; pauses on P (or the pad's Start) or a lost focus.
    void readKeys() {
        const bool focusLost = takeFocusLost();
        // P that has just left the pause screen is still held: it pauses
        // again only once it was let go.
        if (!keyDown(Key::P)) {
            pauseKeyLetGo_ = true;
        }
        const bool pauseKey = keyDown(Key::P) && pauseKeyLetGo_;
        // Tab, Enter, Space and Esc do nothing in play.
        clearNavPresses();
        Key key;
        while (takeKeyPress(&key)) {
            steer(directionOfKey(key));
        }
        if (focusLost || pauseKey) {
            pause();
        }
    }

    // PAUSE pauses; false when BACK TO MENU was clicked.
    bool serveButtons() {
        pumpMouse();
        if (columnButton(SLOT_1, PAUSE_CAPTION).isClicked()) {
            pause();
        }
        if (columnButton(SLOT_BOTTOM, BACK_TO_MENU_CAPTION).isClicked()) {
            saveLastReplay(recorder_.finish(*snake_, GameEnd::BackToMenu));
            return false;
        }
        return true;
    }

    // The snake's step and what it brings; false when the player leaves
    // from the game-over screen.
    bool takeStep() {
        const int result = recorder_.step(*snake_);
        if (result == STEP_DEAD) {
            return gameOver();
        }
        if (result == static_cast<int>(CELL_NORMAL_FOOD)) {
            screen_.spawnAfterMeal();
            panel_->showScore(snake_->score);
            panel_->showTimeLeft(*snake_);
        } else if (isFoodCode(static_cast<std::uint32_t>(result))) {
            panel_->showScore(snake_->score);
            panel_->showTimeLeft(*snake_);
        } else if (result == STEP_MOVED) {
            panel_->showTimeLeft(*snake_);
        }
        return true;
    }

    // Shows the pass, then waits: between two steps (or the end of an
    // effect) only input changes anything. A pass that came back from the
    // pause or game-over screen is followed by one at once.
    void pace() {
        flushBatch();
        const std::int64_t due = cameBack_ ? 1 : snake_->nextDue() - elapsedMs();
        cameBack_ = false;
        waitPasses(1, due > 1 ? static_cast<std::uint32_t>(std::min<std::int64_t>(due, UNTIL_INPUT)) : 1);
    }

    // A direction pressed (0: none) goes to the snake's turns; four-direction
    // mode ignores the diagonals.
    void steer(int direction) {
        if (direction == 0 || (!snake_->isMaster && direction % 2 == 0)) {
            return;
        }
        snake_->turn(direction);
    }

    // When play starts or resumes: what was pressed before counts for
    // nothing, and a steering key held now counts as one press.
    void steerByHeldKey() {
        clearKeyPresses();
        steer(heldDirection());
    }

    void pause() {
        cameBack_ = true;
        recorder_.pause();
        panel_->paint();
        allowScreenSaver(true);
        {
            PauseInterface pause;
            pauseKeyLetGo_ = pause.run() == 0;
            pause.erase();
        }
        recorder_.resume();
        allowScreenSaver(false);
        takeFocusLost();  // nor one while paused
        panel_->restore(*snake_, elapsedMs());
        screen_.redrawButtons();
        steerByHeldKey();
    }

    // The snake died: a new record is saved, then the game-over screen
    // runs. True when the player plays again (a new game has started).
    bool gameOver() {
        rumblePads();
        cameBack_ = true;
        // A new record is on disk before the game-over screen shows, so
        // that closing the window or logging out there keeps it. The
        // panel is only redrawn, with the new high score (or a higher one
        // another window saved) and any notice of a failed save, once
        // the player leaves that screen.
        // The game's replay goes to last.s3r, and with a new record to
        // best.s3r under the settings file's lock.
        const std::string replay = recorder_.finish(*snake_, GameEnd::Death);
        const bool newRecord = snake_->score > settings.highScore;
        if (newRecord) {
            settings.highScore = snake_->score;
            const RecordReplay record{snake_->score, replay.empty() ? nullptr : &replay};
            settings.save(SaveOf::HighScore, &record);
        }
        saveLastReplay(replay);
        const bool canWatch = !replay.empty();
        int choice = 0;
        allowScreenSaver(true);
        for (bool back = false;; back = true) {
            {
                OverInterface over(canWatch, back);
                choice = over.run();
                over.erase();
            }
            if (choice != 2) break;
            watchReplay(recorder_.finished(), *panel_, WatchFrom::GameOver);
        }
        allowScreenSaver(false);
        takeFocusLost();  // nor one on the game-over screen
        if (newRecord) panel_->restore(*snake_, elapsedMs());
        if (choice == -1) {
            return false;
        }
        clearRect(4, 4, 596, 596);
        screen_.redrawButtons();
        recorder_.begin(*snake_);
        screen_.newGame(*snake_);
        panel_->restore(*snake_, elapsedMs());
        screen_.spawnFood(CELL_NORMAL_FOOD);
        playSound(SOUND_START);
        panel_->showTimeLeft(*snake_);
        steerByHeldKey();
        return true;
    }

    GameInterface& screen_;
    std::unique_ptr<MessageInterface> panel_;
    std::unique_ptr<Snake> snake_;
    // Every game is recorded, from its start to its end.
    GameRecorder recorder_;
    bool pauseKeyLetGo_ = true;
    bool cameBack_ = false;  // the pass came back from another screen
};

}  // namespace

int GameInterface::run() {
    Play play(*this);
    return play.run();
}
