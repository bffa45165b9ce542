// Fuzz target: the settings loader reading any bytes as CUSTOM.QZ3.
#include <cstdlib>

#include "app/settings.h"
#include "scratch.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::enterScratchFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::writeDataFile("CUSTOM.QZ3", data, size);
    settings = Settings{};
    if (!loadSettings()) std::abort();  // a regular file always loads
    // What the game relies on: no negative high score or level, switches 0 or 1.
    if (settings.highScore < 0 || settings.difficulty < 0) std::abort();
    if (settings.isMaster > 1 || settings.isWallHacker > 1 || settings.showSpecial > 1) std::abort();
    return 0;
}
