// Maps the game's backslash data paths to host files: the working folder, the installed data, the player's folder.
#include "files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#ifndef SNAKE3_DATA_FROM_BIN
#define SNAKE3_DATA_FROM_BIN "../share/snake3"
#endif
#ifndef SNAKE3_INSTALLED_DATA
#define SNAKE3_INSTALLED_DATA "/usr/local/share/snake3"
#endif

namespace {

// The one data file the game writes, as hostPath sees it.
const std::string SETTINGS_FILE = "RESOURCES/DATA/CUSTOM.QZ3";
const std::string SETTINGS_NAME = "CUSTOM.QZ3";
// Far more than any settings file needs.
constexpr std::size_t MAX_SETTINGS_SIZE = 64 * 1024;

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

bool isDirectory(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Anything at all under that name, even a dangling link.
bool exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

// The first folder the last makeFolders could not make, and why.
std::string madeFolderFailure;

// Creates the folder and any missing parents (mode 0700, as for XDG folders).
bool makeFolders(const std::string& folder) {
    madeFolderFailure.clear();
    auto make = [](const std::string& part) {
        if (mkdir(part.c_str(), 0700) == 0 || !madeFolderFailure.empty()) return;
        const int reason = errno;
        if (reason == EEXIST && isDirectory(part)) return;
        madeFolderFailure = part + ": " + std::strerror(reason == EEXIST ? ENOTDIR : reason);
    };
    for (std::size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1)) {
        make(folder.substr(0, slash));
    }
    make(folder);
    return isDirectory(folder);
}

// The whole of a small regular file; false for anything else (a FIFO never blocks).
bool readSmallFile(const std::string& path, std::string& text) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) <= MAX_SETTINGS_SIZE;
    text.clear();
    char buf[4096];
    while (ok) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        text.append(buf, static_cast<std::size_t>(n));
        ok = text.size() <= MAX_SETTINGS_SIZE;
    }
    close(fd);
    return ok;
}

// Writes text to a new file at path; never replaces an existing one.
bool createFile(const std::string& path, const std::string& text) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    const bool ok = close(fd) == 0 && done == text.size();
    if (!ok) unlink(path.c_str());
    return ok;
}

// The installed data folder: beside the executable, where the build's layout
// puts it (../share/snake3 from bin/, ../share/games/snake3 from games/) or
// where the plain layout does, so that a moved prefix still works; or else
// where the build meant to install it.
const std::string& installedDataFolder() {
    static const std::string folder = [] {
        std::error_code error;
        const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
        if (!error) {
            for (const char* fromBin : {SNAKE3_DATA_FROM_BIN, "../share/snake3"}) {
                const std::string beside = (exe.parent_path() / fromBin).lexically_normal().string();
                if (isDirectory(beside + "/RESOURCES")) return beside;
            }
        }
        return std::string(SNAKE3_INSTALLED_DATA);
    }();
    return folder;
}

// The folder holding RESOURCES/ when the game does not run in one; empty
// when it does.
std::string dataFolder() {
    const std::string chosen = environment("SNAKE3_DATA_DIR");
    if (!chosen.empty()) return chosen;
    if (isDirectory("RESOURCES")) return "";
    return installedDataFolder();
}

// The player's settings file, created on the first start from the one the
// player kept in this folder's RESOURCES/ (where older versions of play.sh
// ran the game) or else from the shipped one. False when it is not there
// and can't be made.
bool preparePlayerFile(const std::string& folder, const std::string& file, const std::string& data) {
    if (!makeFolders(folder)) return false;
    if (exists(file)) return true;
    std::string text;
    if (!readSmallFile(folder + "/" + SETTINGS_FILE, text) && !readSmallFile(data + "/" + SETTINGS_FILE, text)) {
        return false;
    }
    return createFile(file, text) || exists(file);
}

std::string slashed(const std::wstring& dataPath) {
    std::string out = toUtf8(dataPath);
    for (char& c : out) {
        if (c == '\\') c = '/';
    }
    return out;
}

}  // namespace

std::string toUtf8(const std::wstring& text) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t wc : text) {
        auto c = static_cast<std::uint32_t>(wc);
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

std::string xdgFolder(const char* variable, const char* underHome) {
    std::string base = environment(variable);
    if (base.empty() || base[0] != '/') {
        std::string home = environment("HOME");
        if (home.empty() || home[0] != '/') {
            const passwd* entry = getpwuid(getuid());
            home = entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "";
        }
        if (home.empty() || home[0] != '/') return "";
        base = home + "/" + underHome;
    }
    return base + "/snake3";
}

std::string playerFolder() { return xdgFolder("XDG_DATA_HOME", ".local/share"); }

std::string hostPath(const std::wstring& dataPath) {
    const std::string path = slashed(dataPath);
    const std::string data = dataFolder();
    if (data.empty()) return path;
    if (path == SETTINGS_FILE) {
        const std::string folder = playerFolder();
        const std::string own = folder + "/" + SETTINGS_NAME;
        if (!folder.empty() && preparePlayerFile(folder, own, data)) return own;
    }
    return data + "/" + path;
}

const std::string& folderFailure() { return madeFolderFailure; }

std::string hostSavePath(const std::wstring& dataPath) {
    madeFolderFailure.clear();
    const std::string path = slashed(dataPath);
    const std::string data = dataFolder();
    if (data.empty() || path != SETTINGS_FILE) return hostPath(dataPath);
    const std::string folder = playerFolder();
    // No home folder at all: a path that nobody, not even root, can write.
    if (folder.empty()) return "/dev/null/" + SETTINGS_NAME;
    makeFolders(folder);
    return folder + "/" + SETTINGS_NAME;
}
