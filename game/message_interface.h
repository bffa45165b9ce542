// The status panel of the game screen: score, high score, time left, legend.
#pragma once

#include "../app/screen.h"

class Snake;

// Draws only what its callers ask for; destroying it clears the panel.
class MessageInterface : public Interface {
public:
    ~MessageInterface() override;
    // The legend of the special foods over the lower part of the panel.
    void paint() override;
    // Labels, score "0", the high score and time left "NONE", and the notice
    // of a failed save; returns 0.
    int run() override;
    // Both clear the whole panel area.
    void erase() override;
    void close() override;

    // Clears the score's slot and shows the score.
    void showScore(int score);
    // Clears the time-left slot and shows the time left of the snake's
    // effect, or "NONE".
    void showTimeLeft(const Snake& snake);
};
