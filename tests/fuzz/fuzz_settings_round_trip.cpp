// Fuzz target: whatever the settings hold, saving and loading again gives the same values.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/settings.h"
#include "scratch.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::enterScratchFolder();
    return 0;
}

namespace {
struct Saved {
    std::int32_t highScore;
    std::int32_t difficulty;
    std::uint8_t isMaster;
    std::uint8_t isWallHacker;
    std::uint8_t showSpecial;
    bool operator==(const Saved& o) const {
        return highScore == o.highScore && difficulty == o.difficulty && isMaster == o.isMaster &&
               isWallHacker == o.isWallHacker && showSpecial == o.showSpecial;
    }
};

Saved current() {
    return {settings.highScore, settings.difficulty, settings.isMaster, settings.isWallHacker, settings.showSpecial};
}

void scribble() {
    settings.highScore = 12345;
    settings.difficulty = 3;
    settings.isMaster = settings.isMaster ^ 1;
    settings.isWallHacker = settings.isWallHacker ^ 1;
    settings.showSpecial = settings.showSpecial ^ 1;
}

// Writes the settings, scribbles over the record, reads them back: the
// values come back. Through the real file when throughFile.
void roundTrip(bool throughFile) {
    const Saved before = current();
    const std::string text = settings.fileText();
    // A save never lowers the high score in the file: start from none.
    if (throughFile) std::remove("RESOURCES/DATA/CUSTOM.QZ3");
    if (throughFile && !settings.save(SaveOf::Options)) std::abort();
    scribble();
    if (throughFile) {
        if (!loadSettings()) std::abort();
    } else {
        readSettingsText(text);
    }
    if (!(current() == before)) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Any values the game can hold: a high score and a level of 0 or more
    // (a hand-edited file may hold any), switches off or on.
    std::uint8_t raw[11] = {};
    std::memcpy(raw, data, size < sizeof raw ? size : sizeof raw);
    std::uint32_t high = 0, level = 0;
    std::memcpy(&high, raw, 4);
    std::memcpy(&level, raw + 4, 4);
    settings = Settings{};
    settings.highScore = static_cast<std::int32_t>(high & 0x7FFFFFFFu);
    settings.difficulty = static_cast<std::int32_t>(level & 0x7FFFFFFFu);
    settings.isMaster = raw[8] & 1;
    settings.isWallHacker = raw[9] & 1;
    settings.showSpecial = raw[10] & 1;
    // One input in sixteen also goes through save() and the file.
    const bool throughFile = size % 16 == 0;
    roundTrip(throughFile);

    // And a settings file as a player may have edited it, once read.
    settings = Settings{};
    readSettingsText(std::string(reinterpret_cast<const char*>(data), size));
    roundTrip(throughFile);
    return 0;
}
