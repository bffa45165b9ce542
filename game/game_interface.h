// The screen on which games are played.
#pragma once

#include "../app/screen.h"

class GameInterface : public Interface {
public:
    void paint() override;
    // Plays games until the player goes back to the menu; returns 0.
    int run() override;
    void erase() override;
    void close() override;
};
