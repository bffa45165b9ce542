// Maps the game's backslash data paths to host files: the working folder, the installed data, the player's folder.
#include "files.h"

#include <cstdint>

#include "host_files.h"
#include "translate.h"

namespace {

// The file name of the one data file the game writes, in the player's folder (the game's own SETTINGS_NAME is its name without the extension).
const std::string SETTINGS_FILE_NAME = "CUSTOM.QZ3";
// Far more than any settings file needs.
constexpr std::size_t MAX_SETTINGS_SIZE = 64 * 1024;

// The first folder the last try to make the player's folder could not make, and why.
std::string madeFolderFailure;

// The whole of a small regular file; false for anything else (a FIFO never blocks).
bool readSmallFile(const std::string& path, std::string& text) {
    std::string why;
    return readRegularFile(path, MAX_SETTINGS_SIZE, false, text, why);
}

// A data path as a host path: its backslashes are the system's separators.
std::string slashed(const std::wstring& dataPath) {
    std::string out = toUtf8(dataPath);
    for (char& c : out) {
        if (c == '\\') c = PATH_SEPARATOR;
    }
    return out;
}

// The one data file the game writes, as a host path relative to the data folder.
const std::string& settingsFile() {
    static const std::string path = slashed(L"RESOURCES\\DATA\\CUSTOM.QZ3");
    return path;
}

// The folder holding RESOURCES when the game does not run in one; empty
// when it does. The installed game's own folder is never taken for a
// checkout, even when the game runs in it (a double-click in the unzipped
// folder, a shortcut that starts there): its settings are the player's.
std::string dataFolder() {
    const std::string chosen = hostEnvironment("SNAKE3_DATA_DIR");
    if (!chosen.empty()) return chosen;
    const std::string& installed = hostInstalledDataFolder();
    if (hostIsFolder("RESOURCES") && !hostSameFolder(".", installed)) return "";
    return installed;
}

// The player's settings file, created on the first start from the one the
// player kept in this folder's RESOURCES (where older versions of play.sh
// ran the game) or else from the shipped one. False when it is not there
// and can't be made.
bool preparePlayerFile(const std::string& folder, const std::string& file, const std::string& data) {
    if (!hostMakeFolders(folder, &madeFolderFailure)) return false;
    if (hostExists(file)) return true;
    std::string text;
    if (!readSmallFile(folder + PATH_SEPARATOR + settingsFile(), text) &&
        !readSmallFile(data + PATH_SEPARATOR + settingsFile(), text)) {
        return false;
    }
    return hostCreateFile(file, text) || hostExists(file);
}

}  // namespace

std::string toUtf8(const std::wstring& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<std::uint32_t>(text[i]);
        // Where wide text is UTF-16 (Windows), a surrogate pair is one character.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) {
            const auto low = static_cast<std::uint32_t>(text[i + 1]);
            if (low >= 0xDC00 && low < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x110000) {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string playerFolder() { return hostPlayerFolder(); }

std::string hostPath(const std::wstring& dataPath) {
    const std::string path = slashed(dataPath);
    const std::string data = dataFolder();
    if (data.empty()) return path;
    if (path == settingsFile()) {
        const std::string folder = playerFolder();
        const std::string own = folder + PATH_SEPARATOR + SETTINGS_FILE_NAME;
        if (!folder.empty() && preparePlayerFile(folder, own, data)) return own;
    }
    return data + PATH_SEPARATOR + path;
}

const std::string& folderFailure() { return madeFolderFailure; }

std::string hostSavePath(const std::wstring& dataPath) {
    madeFolderFailure.clear();
    const std::string path = slashed(dataPath);
    const std::string data = dataFolder();
    if (data.empty() || path != settingsFile()) return hostPath(dataPath);
    const std::string folder = playerFolder();
    // No player's folder at all: a path that nobody can write.
    if (folder.empty()) return UNUSABLE_FOLDER + (PATH_SEPARATOR + SETTINGS_FILE_NAME);
    hostMakeFolders(folder, &madeFolderFailure);
    return folder + PATH_SEPARATOR + SETTINGS_FILE_NAME;
}

std::string failureLine(const FileFailure& failed) {
    return fill(tr(failed.step.c_str()), {failed.where}) + (failed.why.empty() ? "" : ": " + failed.why);
}
