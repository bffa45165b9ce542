// Where the game's font is found on Windows: DejaVuSansCondensed-Bold.ttf beside the executable, as the zip and the installer ship it.
#include "../font_files.h"
#include "../host_files.h"

std::vector<std::string> fontFiles() {
    // The installed data folder is the executable's own on Windows.
    return {hostInstalledDataFolder() + "\\DejaVuSansCondensed-Bold.ttf"};
}

std::vector<std::string> shippedFontFiles(const std::string& name) { return {hostInstalledDataFolder() + "\\" + name}; }

// Windows ships no DejaVu: the font comes with the game or not at all.
std::string matchedFontFile() { return ""; }

std::string missingFontAdvice() {
    return "DejaVuSansCondensed-Bold.ttf is missing beside the game's program; unzip or install the game again";
}
