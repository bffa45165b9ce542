// Where the game's font is found on Linux: Debian's and Fedora's DejaVu folders, else fontconfig's match.
#include "../font_files.h"

#include <fontconfig/fontconfig.h>

#include <filesystem>

#include "../host_files.h"

std::vector<std::string> fontFiles() {
    return {
        "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf",
        "/usr/share/fonts/dejavu/DejaVuSansCondensed-Bold.ttf",
    };
}

// Beside the executable in the build folder, else in the installed data.
std::vector<std::string> shippedFontFiles(const std::string& name) {
    std::vector<std::string> files;
    const std::filesystem::path exe = hostExecutablePath();
    // Without a known executable path, only the installed folder is offered.
    if (!exe.empty()) files.push_back((exe.parent_path() / name).string());
    files.push_back(hostInstalledDataFolder() + "/" + name);
    return files;
}

std::string missingFontAdvice() {
    return "install the package fonts-dejavu-extra (DejaVu Sans Condensed Bold)";
}

// Gives an empty path when fontconfig cannot start, the pattern cannot be parsed or no file is
// matched. Fontconfig answers with the nearest font it has, so the path may be that of another
// font than the one asked for.
std::string matchedFontFile() {
    static const char* const PATTERN = "DejaVu Sans Condensed:style=Bold";
    std::string path;
    if (!FcInit()) return path;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(PATTERN));
    if (!pattern) return path;
    // Both substitutions must come before FcFontMatch, which expects a pattern already completed
    // with the configuration's rules and the defaults.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    if (match) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
            // The string belongs to match, so it is copied before match is destroyed.
            path = reinterpret_cast<const char*>(file);
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return path;
}
