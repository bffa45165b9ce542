// The main menu with its wandering title.
#pragma once

#include "../app/screen.h"

class MainInterface : public Interface {
public:
    void paint() override;
    // The menu loop; returns 0 when the player quits (QUIT or Esc).
    int run() override;
    void erase() override;
    void close() override;
};
