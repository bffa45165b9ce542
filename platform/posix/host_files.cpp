// The game's file calls on POSIX systems (Linux, and the web build's virtual file system).
#include "../host_files.h"
#include "../translate.h"
#include "../host_store.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#ifndef SNAKE3_DATA_FROM_BIN
#define SNAKE3_DATA_FROM_BIN "../share/snake3"
#endif
#ifndef SNAKE3_INSTALLED_DATA
#define SNAKE3_INSTALLED_DATA "/usr/local/share/snake3"
#endif

const char PATH_SEPARATOR = '/';
const char* const UNUSABLE_FOLDER = "/dev/null";

namespace {

bool writeAll(int fd, const std::string& text) {
    const char* data = text.data();
    std::size_t size = text.size();
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;  // nothing written, and no reason given
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The mode a new file gets when there was none: 0644 as the player's umask
// allows.
mode_t newFileMode() {
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return 0644 & ~mask;
}

// The game's folder in an XDG base folder, ${variable:-$HOME/underHome}/snake3
// (a relative value of the variable is ignored; without HOME the passwd
// entry's home is used). Empty when there is no home folder at all.
std::string xdgFolder(const char* variable, const char* underHome) {
    std::string base = hostEnvironment(variable);
    if (base.empty() || base[0] != '/') {
        std::string home = hostEnvironment("HOME");
        if (home.empty() || home[0] != '/') {
            const passwd* entry = getpwuid(getuid());
            home = entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "";
        }
        if (home.empty() || home[0] != '/') return "";
        base = home + "/" + underHome;
    }
    return base + "/snake3";
}

}  // namespace

bool readRegularFile(const std::string& path, std::size_t limit, bool truncate, std::string& text, std::string& why) {
    text.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        why = errno == ENOENT ? tr("missing") : std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = tr("not a regular file");
        ::close(fd);
        return false;
    }
    if (!truncate && static_cast<unsigned long long>(st.st_size) > limit) {
        why = fill(tr("larger than %s bytes"), {std::to_string(limit)});
        ::close(fd);
        return false;
    }
    // One byte more than the bound tells a file that grew while it was read.
    const std::size_t room = truncate ? limit : limit + 1;
    text.resize(std::min<std::size_t>(room, static_cast<std::size_t>(st.st_size) + 1));
    std::size_t size = 0;
    for (;;) {
        if (size == text.size()) {
            if (text.size() >= room) break;
            text.resize(std::min(room, text.size() * 2 + 4096));
        }
        const ssize_t n = ::read(fd, &text[size], text.size() - size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = std::strerror(errno);
            ::close(fd);
            text.clear();
            return false;
        }
        if (n == 0) break;
        size += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (size > limit) {
        why = fill(tr("larger than %s bytes"), {std::to_string(limit)});
        text.clear();
        return false;
    }
    text.resize(size);
    return true;
}

bool hostIsFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool hostExists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

bool hostSameFolder(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && S_ISDIR(first.st_mode) &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

std::string hostFolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

bool hostMakeFolders(const std::string& folder, std::string* failure) {
    failure->clear();
    auto make = [failure](const std::string& part) {
        if (::mkdir(part.c_str(), 0700) == 0 || !failure->empty()) return;
        const int reason = errno;
        if (reason == EEXIST && hostIsFolder(part)) return;
        *failure = part + ": " + std::strerror(reason == EEXIST ? ENOTDIR : reason);
    };
    for (std::size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1)) {
        make(folder.substr(0, slash));
    }
    make(folder);
    return hostIsFolder(folder);
}

bool hostCreateFile(const std::string& path, const std::string& text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool written = writeAll(fd, text);
    const bool ok = ::close(fd) == 0 && written;
    if (!ok) ::unlink(path.c_str());
    return ok;
}

std::string hostWriteTarget(const std::string& path) {
    namespace fs = std::filesystem;
    fs::path target = path;
    std::error_code error;
    for (int hops = 0; hops < 40 && fs::is_symlink(target, error); ++hops) {
        const fs::path next = fs::read_symlink(target, error);
        if (error) break;
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    return target.string();
}

bool hostCanReplace(const std::string& path, bool* exists, FileFailure* failed) {
    struct stat old {};
    *exists = ::lstat(path.c_str(), &old) == 0;
    if (!*exists) return true;
    if (!S_ISREG(old.st_mode)) {
        *failed = {N_("cannot replace %s"), path, S_ISDIR(old.st_mode) ? std::strerror(EISDIR) : tr("not a regular file")};
        return false;
    }
    // A file the player may not write is kept, as in a folder the player
    // may not write.
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
        *failed = {N_("cannot replace %s"), path, std::strerror(errno)};
        return false;
    }
    return true;
}

bool hostReplaceFile(const std::string& path, const std::string& text, FileFailure* failed) {
    const std::string folder = hostFolderOf(path);
    struct stat old {};
    const mode_t mode =
        ::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode) ? (old.st_mode & 07777) : newFileMode();
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkostemp(&temp[0], O_CLOEXEC);
    if (fd < 0) {
        *failed = {N_("cannot create a file in %s"), folder, std::strerror(errno)};
        return false;
    }
    // Where modes can't be set (some removable disks), the file keeps what
    // the folder gives it.
    (void)::fchmod(fd, mode);
    // On disk before it replaces the old file: a power cut then leaves the
    // old file or the new one, never an empty one.
    bool ok = writeAll(fd, text) && ::fsync(fd) == 0;
    if (!ok) *failed = {N_("cannot write %s"), temp, std::strerror(errno)};
    if (::close(fd) != 0 && ok) {
        ok = false;
        *failed = {N_("cannot write %s"), temp, std::strerror(errno)};
    }
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        *failed = {N_("cannot replace %s"), path, std::strerror(errno)};
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // Where the files are mirrored to other storage (the web's), there too.
    std::string why;
    if (!hostStoreCommit(&why)) {
        *failed = {N_("cannot replace %s"), path, why};
        return false;
    }
    // The rename itself lasts through a power cut once the folder is on disk.
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        (void)::fsync(folderFd);
        ::close(folderFd);
    }
    return true;
}

HostFolderLock::HostFolderLock(const std::string& folder, std::chrono::milliseconds patience) : handle_(-1) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        why_ = std::strerror(errno);
        return;
    }
    const auto giveUp = std::chrono::steady_clock::now() + patience;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // A file system that can't lock a folder (some network ones): the
        // save goes on without the lock rather than not at all.
        if (errno != EWOULDBLOCK && errno != EINTR) break;
        if (std::chrono::steady_clock::now() > giveUp) {
            state_ = State::Busy;
            ::close(fd);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Other tabs of the web game share the storage, not the folder.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - std::chrono::steady_clock::now());
    if (!hostStoreLock(std::max(left, std::chrono::milliseconds(0)))) {
        state_ = State::Busy;
        ::close(fd);
        return;
    }
    hostStoreRefresh();
    handle_ = fd;
    state_ = State::Held;
}

HostFolderLock::~HostFolderLock() {
    if (handle_ >= 0) {
        hostStoreUnlock();
        ::close(static_cast<int>(handle_));  // which also lets the lock go
    }
}

std::string hostEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string hostPlayerFolder() { return xdgFolder("XDG_DATA_HOME", ".local/share"); }

std::string hostConfigFolder() { return xdgFolder("XDG_CONFIG_HOME", ".config"); }

std::string hostExecutablePath() {
    std::error_code error;
    std::string path = std::filesystem::read_symlink("/proc/self/exe", error).string();
    if (error) return "";
    // The program was replaced (a package upgrade) while it runs.
    const std::string deleted = " (deleted)";
    if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0) {
        path.erase(path.size() - deleted.size());
    }
    return path;
}

const std::string& hostInstalledDataFolder() {
    // Beside the executable, where the build's layout puts it (../share/snake3
    // from bin/, ../share/games/snake3 from games/) or where the plain
    // layout does, so that a moved prefix still works; or else where the
    // build meant to install it.
    static const std::string folder = [] {
        const std::filesystem::path exe = hostExecutablePath();
        if (!exe.empty()) {
            for (const char* fromBin : {SNAKE3_DATA_FROM_BIN, "../share/snake3"}) {
                const std::string beside = (exe.parent_path() / fromBin).lexically_normal().string();
                if (hostIsFolder(beside + "/RESOURCES")) return beside;
            }
        }
        return std::string(SNAKE3_INSTALLED_DATA);
    }();
    return folder;
}
