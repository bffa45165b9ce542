// Fuzz target: the settings loader reading any bytes as CUSTOM.QZ3, from memory and from the file.
#include <cstdlib>
#include <string>

#include "app/settings.h"
#include "scratch.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::enterScratchFolder();
    return 0;
}

namespace {
// What the game relies on: no negative high score or level, switches 0 or 1.
void checkSettings() {
    if (settings.highScore < 0 || settings.difficulty < 0) std::abort();
    if (settings.isMaster > 1 || settings.isWallHacker > 1 || settings.showSpecial > 1) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    settings = Settings{};
    readSettingsText(text);
    checkSettings();
    // One input in sixteen also goes through the file: the same values.
    if (size % 16 == 0) {
        const std::string fromText = settings.fileText();
        fuzz::writeDataFile("CUSTOM.QZ3", data, size);
        settings = Settings{};
        if (!loadSettings()) std::abort();  // a regular file always loads
        if (settings.fileText() != fromText) std::abort();
    }
    return 0;
}
