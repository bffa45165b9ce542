// The screen on which games are played.
#pragma once

#include "../app/screen.h"

// The game's first column button; BACK_TO_MENU_CAPTION is at the bottom.
inline const std::wstring PAUSE_CAPTION = N_(L"PAUSE");

class Snake;

class GameInterface : public Interface {
public:
    void paint() override;
    // Plays games until the player goes back to the menu; returns 0.
    int run() override;
    void erase() override;
    void close() override;

    // Clears the button column and draws PAUSE and BACK TO MENU again.
    void redrawButtons();
    // Empties the board and sets up, places and draws the snake.
    void newGame(Snake& snake);
    // One placement attempt of a food of the kind (cell code 10 ... 15),
    // drawn when placed.
    void spawnFood(int kind);
    // After the normal food was eaten: a new normal food, then one attempt
    // for each special kind when special foods are on.
    void spawnAfterMeal();
};
