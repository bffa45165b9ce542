// The whole run of the game: window, opening, data files, menu or error screen, farewell.
#include "entry.h"

#include <cstdio>
#include <ctime>
#include <string>

#include "../game/random.h"
#include "../game/replay_watch.h"
#include "../platform/video.h"
#include "../screens/main_interface.h"
#include "../screens/system_screens.h"
#include "screen.h"
#include "settings.h"

int runProgram(const Replay* replay) {
    Interface frame;
    if (!openWindow(WINDOW_WIDTH, WINDOW_HEIGHT, 0)) {
        std::fprintf(stderr, "snake3: %s\n", windowError().c_str());
        return 1;
    }
    setOrigin(10, 10);
    frame.run();
    const bool settingsLoaded = loadSettings();
    if (replay != nullptr) {
        // The high score and the colours, if the settings could be read.
        watchReplayAlone(*replay, WatchFrom::File);
        frame.close();
        closeWindow();
        return 0;
    }
    const std::string settingsFailure = loadFailure();
    const bool rulesLoaded = loadDifficulty();
    if (settingsLoaded && rulesLoaded) {
        seedGameRandom(static_cast<std::uint32_t>(std::time(nullptr)));
        MainInterface menu;
        menu.run();
        menu.erase();
    } else {
        std::fprintf(stderr, "snake3: %s\n", (settingsLoaded ? loadFailure() : settingsFailure).c_str());
        ErrorInterface error;
        error.run();
        error.close();
    }
    frame.close();
    closeWindow();
    return 0;
}
