// The pause, game-over and fatal-error screens.
#pragma once

#include "../app/screen.h"

// Pause: BACK_CAPTION at the bottom. Game over: this line over the panel,
// PLAY AGAIN on top, BACK_TO_MENU_CAPTION at the bottom.
// TRANSLATORS: 100 pixels wide in the panel: some 10 capitals.
constexpr PlacedText GAME_OVER_LINE{{650, 90, 750, 120}, N_(L"GAME OVER !")};
inline const std::wstring PLAY_AGAIN_CAPTION = N_(L"PLAY AGAIN");
inline const std::wstring WATCH_REPLAY_CAPTION = N_(L"WATCH REPLAY");
// Fatal error: these lines on the board and QUIT_CAPTION at the bottom.
constexpr PlacedText ERROR_LINES[] = {
    {{0, 100, 600, 150}, L"ORLO'S SNAKE 3"},
    {{0, 200, 600, 250}, N_(L"***** FATAL ERROR *****")},
    {{0, 250, 600, 300}, N_(L"ESSENTIAL FILES LOST !")},
    {{0, 300, 600, 350}, N_(L"WE ARE REALLY SORRY ABOUT THIS :(")},
};

class PauseInterface : public Interface {
public:
    void paint() override;
    int run() override;
    void erase() override;
    void close() override;
};

class OverInterface : public Interface {
public:
    // withReplay: WATCH REPLAY between the two, when the game was kept.
    // back: the screen comes back after the replay, without its sound.
    explicit OverInterface(bool withReplay = false, bool back = false) : withReplay_(withReplay), back_(back) {}
    void paint() override;
    // 1 for PLAY AGAIN, 2 for WATCH REPLAY, -1 for BACK TO MENU.
    int run() override;
    void erase() override;
    void close() override;

private:
    bool withReplay_;
    bool back_;
};

class ErrorInterface : public Interface {
public:
    void paint() override;
    int run() override;
    void erase() override;
    void close() override;
};
