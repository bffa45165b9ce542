// The game screen: the play loop with its keys, buttons, foods, pause and game over.
#include "game_interface.h"

#include <algorithm>
#include <cstdint>
#include <memory>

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
#include "snake.h"

namespace {

// Keeps the screen saver away while a game runs and is not paused; lets it
// come back whenever the game leaves, by any way out.
struct ScreenSaverBlock {
    ScreenSaverBlock() { allowScreenSaver(false); }
    ~ScreenSaverBlock() { allowScreenSaver(true); }
    ScreenSaverBlock(const ScreenSaverBlock&) = delete;
    ScreenSaverBlock& operator=(const ScreenSaverBlock&) = delete;
};

// Keys 2 ... 9 of pollKeys, clockwise from W, as directions.
int directionOfKey(int key) {
    switch (key) {
    case 2: return 7;  // W: up
    case 3: return 8;  // E: up-right
    case 4: return 1;  // D: right
    case 5: return 2;  // C: down-right
    case 6: return 3;  // S or X: down
    case 7: return 4;  // Z: down-left
    case 8: return 5;  // A: left
    case 9: return 6;  // Q: up-left
    default: return -1;
    }
}

constexpr int KEY_NONE = -1;
constexpr int KEY_PAUSE = 1;

constexpr int SPECIAL_KINDS[] = {CELL_INVINCIBLE_FOOD, CELL_POISONED_FOOD, CELL_SPEEDING_FOOD, CELL_SLOW_FOOD,
                                 CELL_INVISIBLE_FOOD};

void restorePanel(MessageInterface& panel, const Snake& snake) {
    panel.erase();
    panel.run();
    panel.showScore(snake.score);
    panel.showTimeLeft(snake);
}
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

int GameInterface::run() {
    Button button;
    auto panel = std::make_unique<MessageInterface>();
    auto snake = std::make_unique<Snake>();
    // Every game is recorded, from its start to its end.
    GameRecorder recorder;

    paint();
    panel->run();
    recorder.begin(*snake);
    newGame(*snake);
    spawnFood(CELL_NORMAL_FOOD);
    // Only a focus loss during play pauses: forget one from the menu.
    takeFocusLost();
    const ScreenSaverBlock noScreenSaver;

    // P (or the pad's Start) that has just left the pause screen is still
    // held: it pauses again only once it was let go.
    bool pauseKeyLetGo = true;
    // A pass that came back from the pause or game-over screen is followed
    // by one at once: a key still held acts in it.
    bool cameBack = false;
    auto pauseGame = [&] {
        cameBack = true;
        recorder.pause();
        panel->paint();
        allowScreenSaver(true);
        {
            PauseInterface pause;
            pauseKeyLetGo = pause.run() == 0;
            pause.erase();
        }
        recorder.resume();
        allowScreenSaver(false);
        takeFocusLost();  // nor one while paused
        restorePanel(*panel, *snake);
        redrawButtons();
    };

    for (;;) {
        // Losing the keyboard focus pauses, as if P had been pressed.
        const bool focusLost = takeFocusLost();
        int key = focusLost ? KEY_PAUSE : pollKeys();
        if (!keyDown(Key::P)) {
            pauseKeyLetGo = true;
        } else if (key == KEY_PAUSE && !focusLost && !pauseKeyLetGo) {
            key = KEY_NONE;
        }
        // Tab, Enter, Space and Esc do nothing in play.
        clearNavPresses();
        if (key == KEY_PAUSE) {
            pauseGame();
        } else if (key != KEY_NONE) {
            const int wanted = directionOfKey(key);
            if (wanted > 0) {
                snake->nextDirection = wanted;
            }
            // Four-direction mode ignores the diagonal keys.
            if (!snake->isMaster && snake->nextDirection % 2 == 0) {
                snake->nextDirection = snake->direction;
            }
        }

        pumpMouse();

        button = columnButton(SLOT_1, PAUSE_CAPTION);
        if (button.isClicked()) {
            pauseGame();
        }
        button = columnButton(SLOT_BOTTOM, BACK_TO_MENU_CAPTION);
        if (button.isClicked()) {
            saveLastReplay(recorder.finish(*snake, GameEnd::BackToMenu));
            return 0;  // the panel, clearing its area, and the snake go here
        }

        const int result = recorder.step(*snake);
        if (result == STEP_DEAD) {
            rumblePads();
            cameBack = true;
            // A new record is on disk before the game-over screen shows, so
            // that closing the window or logging out there keeps it. The
            // panel is only redrawn, with the new high score (or a higher one
            // another window saved) and any notice of a failed save, once
            // the player leaves that screen.
            const std::string replay = recorder.finish(*snake, GameEnd::Death);
            const bool newRecord = snake->score > settings.highScore;
            if (newRecord) {
                settings.highScore = snake->score;
                const RecordReplay record{snake->score, replay.empty() ? nullptr : &replay};
                settings.save(SaveOf::HighScore, &record);
            }
            saveLastReplay(replay);
            int choice = 0;
            allowScreenSaver(true);
            {
                OverInterface over;
                choice = over.run();
                over.erase();
            }
            allowScreenSaver(false);
            takeFocusLost();  // nor one on the game-over screen
            if (newRecord) restorePanel(*panel, *snake);
            if (choice == -1) {
                return 0;
            }
            clearRect(4, 4, 596, 596);
            redrawButtons();
            recorder.begin(*snake);
            newGame(*snake);
            restorePanel(*panel, *snake);
            spawnFood(CELL_NORMAL_FOOD);
            playSound(SOUND_START);
            panel->showTimeLeft(*snake);
        } else if (result == static_cast<int>(CELL_NORMAL_FOOD)) {
            spawnAfterMeal();
            panel->showScore(snake->score);
            panel->showTimeLeft(*snake);
        } else if (isFoodCode(static_cast<std::uint32_t>(result))) {
            panel->showScore(snake->score);
            panel->showTimeLeft(*snake);
        } else if (result == STEP_MOVED) {
            panel->showTimeLeft(*snake);
        }

        flushBatch();
        // Between two steps (or the end of an effect) only input changes
        // anything.
        const std::int64_t due = cameBack ? 1 : snake->nextDue() - elapsedMs();
        cameBack = false;
        waitPasses(1, due > 1 ? static_cast<std::uint32_t>(std::min<std::int64_t>(due, UNTIL_INPUT)) : 1);
    }
}
