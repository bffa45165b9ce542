// The options screen: difficulty level and the three switches.
#pragma once

#include "../app/screen.h"

class OptionsInterface : public Interface {
public:
    void paint() override;
    int run() override;
    // Clears the screen, saves the settings file and reloads the level's rules.
    void erase() override;
    void close() override;
};
