// The pause, game-over and fatal-error screens.
#pragma once

#include "../app/screen.h"

class PauseInterface : public Interface {
public:
    void paint() override;
    int run() override;
    void erase() override;
    void close() override;
};

class OverInterface : public Interface {
public:
    void paint() override;
    // 1 for PLAY AGAIN, -1 for BACK TO MENU.
    int run() override;
    void erase() override;
    void close() override;
};

class ErrorInterface : public Interface {
public:
    void paint() override;
    int run() override;
    void erase() override;
    void close() override;
};
