// The main menu with its wandering title.
#pragma once

#include "../app/screen.h"

// The menu's column buttons, top to bottom; QUIT_CAPTION is the last.
inline const std::wstring START_CAPTION = N_(L"START");
inline const std::wstring OPTIONS_CAPTION = N_(L"OPTIONS");
inline const std::wstring HELP_CAPTION = N_(L"HELP");
inline const std::wstring CREDITS_CAPTION = N_(L"CREDITS");
// Below CREDITS once the game that set the high score is kept.
inline const std::wstring BEST_GAME_CAPTION = N_(L"BEST GAME");

class MainInterface : public Interface {
public:
    void paint() override;
    // The menu loop; returns 0 when the player quits (QUIT or Esc).
    int run() override;
    void erase() override;
    void close() override;
};
