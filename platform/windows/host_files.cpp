// The game's file calls on Windows: wide-character calls throughout, the game's UTF-8 paths converted at the edge.
#include "../host_files.h"
#include "../translate.h"
#include "utf16.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdlib>

const char PATH_SEPARATOR = '\\';
// The null device is no folder, so nothing can be made "in" it.
const char* const UNUSABLE_FOLDER = "NUL";

namespace {

// Paths this long need the \\?\ form unless the program declares itself
// long-path aware; 248 leaves room for a folder's 8.3 name (CreateDirectoryW).
constexpr std::size_t SHORT_PATH_LIMIT = 248;

// The name of the file a folder lock locks.
const char* const LOCK_NAME = "snake3.lock";

// {3EB685DB-65F9-4CF6-A03A-E3EF65729F3D}: FOLDERID_RoamingAppData, spelt
// out so that no GUID library is needed.
const GUID ROAMING_APP_DATA = {0x3eb685db, 0x65f9, 0x4cf6, {0xa0, 0x3a, 0xe3, 0xef, 0x65, 0x72, 0x9f, 0x3d}};

bool isSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }


// A path as the wide-character calls take it: a long one in its \\?\ form,
// made whole first (that form takes no "..", no "/" and no relative path).
std::wstring systemPath(const std::string& path) {
    std::wstring wide = widened(path);
    if (wide.size() < SHORT_PATH_LIMIT || wide.rfind(L"\\\\?\\", 0) == 0) return wide;
    const DWORD need = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (need == 0) return wide;
    std::wstring full(need, L'\0');
    const DWORD n = GetFullPathNameW(wide.c_str(), need, &full[0], nullptr);
    if (n == 0 || n >= need) return wide;
    full.resize(n);
    if (full.size() >= 2 && isSeparator(full[0]) && isSeparator(full[1])) {
        if (full.size() >= 3 && (full[2] == L'?' || full[2] == L'.')) return full;  // a device path already
        return L"\\\\?\\UNC\\" + full.substr(2);
    }
    return L"\\\\?\\" + full;
}

// The system's text for an error, on one line and without its full stop
// ("Access is denied"), in the player's language.
std::string reason(DWORD error) {
    wchar_t* buffer = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text = buffer != nullptr ? narrowed(buffer, n) : std::string();
    LocalFree(buffer);
    for (char& c : text) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '.')) text.pop_back();
    return text.empty() ? "error " + std::to_string(error) : text;
}

bool isMissing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

bool isAbsolute(const std::string& path) {
    return (path.size() >= 3 && path[1] == ':' && isSeparator(path[2])) ||
           (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1]));
}

bool writeAll(HANDLE file, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file, text.data() + done, chunk, &written, nullptr)) return false;
        if (written == 0) {
            SetLastError(ERROR_WRITE_FAULT);  // nothing written, and no reason given
            return false;
        }
        done += written;
    }
    return true;
}

// The length of a path's root, which no folder can be made of: "C:\",
// "\\server\share\", "\\?\C:\", "\\?\UNC\server\share\", "\" or "C:".
std::size_t rootLength(const std::string& path) {
    auto separator = [&path](std::size_t i) { return i < path.size() && (path[i] == '\\' || path[i] == '/'); };
    // The end of "server\share" from start: just past the separator after the share.
    auto pastShare = [&](std::size_t start) {
        std::size_t i = start;
        for (int names = 0; names < 2 && i < path.size(); ++names) {
            while (i < path.size() && !separator(i)) ++i;
            if (i < path.size()) ++i;
        }
        return i;
    };
    if (separator(0) && separator(1) && path.size() >= 4 && (path[2] == '?' || path[2] == '.') && separator(3)) {
        if (path.compare(4, 4, "UNC\\") == 0) return pastShare(8);
        std::size_t i = 4;
        if (path.size() >= 6 && path[5] == ':') i = separator(6) ? 7 : 6;
        return i;
    }
    if (separator(0) && separator(1)) return pastShare(2);
    if (path.size() >= 2 && path[1] == ':') return separator(2) ? 3 : 2;
    return separator(0) ? 1 : 0;
}

// A fresh name for a file beside another: six letters and digits.
std::string freshSuffix() {
    static unsigned long long state = 0;
    if (state == 0) {
        LARGE_INTEGER now {};
        QueryPerformanceCounter(&now);
        state = static_cast<unsigned long long>(now.QuadPart) ^ (GetCurrentProcessId() * 0x9E3779B97F4A7C15ull) ^
                GetTickCount64();
        if (state == 0) state = 1;
    }
    static const char LETTERS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string out;
    for (int i = 0; i < 6; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        out += LETTERS[state % (sizeof LETTERS - 1)];
    }
    return out;
}

}  // namespace

std::string hostExecutablePath() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, &buffer[0], static_cast<DWORD>(buffer.size()));
        if (n == 0) return "";
        if (n < buffer.size()) {
            buffer.resize(n);
            break;
        }
        // Cut short: a longer path than the buffer holds.
        if (buffer.size() > 32768) return "";
        buffer.resize(buffer.size() * 2);
    }
    if (buffer.rfind(L"\\\\?\\UNC\\", 0) == 0) {
        buffer = L"\\\\" + buffer.substr(8);
    } else if (buffer.rfind(L"\\\\?\\", 0) == 0) {
        buffer = buffer.substr(4);
    }
    return narrowed(buffer);
}


bool readRegularFile(const std::string& path, std::size_t limit, bool truncate, std::string& text, std::string& why) {
    text.clear();
    // Backup semantics let a folder open too, so that it is told apart.
    const HANDLE file = CreateFileW(systemPath(path).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        why = isMissing(error) ? tr("missing") : reason(error);
        return false;
    }
    BY_HANDLE_FILE_INFORMATION info {};
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        why = tr("not a regular file");
        CloseHandle(file);
        return false;
    }
    const unsigned long long fileSize =
        (static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    if (!truncate && fileSize > limit) {
        why = fill(tr("larger than %s bytes"), {std::to_string(limit)});
        CloseHandle(file);
        return false;
    }
    // One byte more than the bound tells a file that grew while it was read.
    const std::size_t room = truncate ? limit : limit + 1;
    text.resize(static_cast<std::size_t>(std::min<unsigned long long>(room, fileSize + 1)));
    std::size_t size = 0;
    for (;;) {
        if (size == text.size()) {
            if (text.size() >= room) break;
            text.resize(std::min(room, text.size() * 2 + 4096));
        }
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - size, 1u << 30));
        DWORD n = 0;
        if (!ReadFile(file, &text[size], chunk, &n, nullptr)) {
            why = reason(GetLastError());
            CloseHandle(file);
            text.clear();
            return false;
        }
        if (n == 0) break;
        size += n;
    }
    CloseHandle(file);
    if (size > limit) {
        why = fill(tr("larger than %s bytes"), {std::to_string(limit)});
        text.clear();
        return false;
    }
    text.resize(size);
    return true;
}

bool hostIsFolder(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(systemPath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool hostExists(const std::string& path) {
    return GetFileAttributesW(systemPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool hostSameFolder(const std::string& a, const std::string& b) {
    // A folder opens only with backup semantics; its volume and file index
    // name it whatever path led there.
    auto identity = [](const std::string& path, BY_HANDLE_FILE_INFORMATION* info) {
        const HANDLE folder =
            CreateFileW(systemPath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (folder == INVALID_HANDLE_VALUE) return false;
        const bool known = GetFileInformationByHandle(folder, info) != 0 &&
                           (info->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        CloseHandle(folder);
        return known;
    };
    BY_HANDLE_FILE_INFORMATION first{};
    BY_HANDLE_FILE_INFORMATION second{};
    return identity(a, &first) && identity(b, &second) &&
           first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh && first.nFileIndexLow == second.nFileIndexLow;
}

std::string hostFolderOf(const std::string& path) {
    const std::size_t root = rootLength(path);
    const std::size_t slash = path.find_last_of("\\/");
    if (slash == std::string::npos || slash < root) return root > 0 ? path.substr(0, root) : ".";
    return path.substr(0, std::max(slash, root));
}

bool hostMakeFolders(const std::string& folder, std::string* failure) {
    failure->clear();
    auto make = [failure](const std::string& part) {
        if (!failure->empty() || CreateDirectoryW(systemPath(part).c_str(), nullptr)) return;
        const DWORD error = GetLastError();
        if (hostIsFolder(part)) return;
        *failure = part + ": " + (error == ERROR_ALREADY_EXISTS ? tr("not a folder") : reason(error));
    };
    const std::size_t root = rootLength(folder);
    for (std::size_t i = root; i < folder.size(); ++i) {
        if ((folder[i] == '\\' || folder[i] == '/') && i > root && folder[i - 1] != '\\' && folder[i - 1] != '/') {
            make(folder.substr(0, i));
        }
    }
    if (folder.size() > root) make(folder);
    return hostIsFolder(folder);
}

bool hostCreateFile(const std::string& path, const std::string& text) {
    const std::wstring name = systemPath(path);
    const HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool written = writeAll(file, text);
    const bool ok = CloseHandle(file) && written;
    if (!ok) DeleteFileW(name.c_str());
    return ok;
}

std::string hostWriteTarget(const std::string& path) {
    const std::wstring name = systemPath(path);
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return path;
    // A link: the file it names, as the system names it in the end.
    const HANDLE file = CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return path;
    std::wstring target(MAX_PATH, L'\0');
    DWORD n = GetFinalPathNameByHandleW(file, &target[0], static_cast<DWORD>(target.size()), FILE_NAME_NORMALIZED);
    if (n >= target.size()) {
        target.resize(n + 1);
        n = GetFinalPathNameByHandleW(file, &target[0], static_cast<DWORD>(target.size()), FILE_NAME_NORMALIZED);
    }
    CloseHandle(file);
    if (n == 0 || n >= target.size()) return path;
    target.resize(n);
    if (target.rfind(L"\\\\?\\UNC\\", 0) == 0) {
        target = L"\\\\" + target.substr(8);
    } else if (target.rfind(L"\\\\?\\", 0) == 0) {
        target = target.substr(4);
    }
    return narrowed(target);
}

bool hostCanReplace(const std::string& path, bool* exists, FileFailure* failed) {
    const std::wstring name = systemPath(path);
    const DWORD attributes = GetFileAttributesW(name.c_str());
    *exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (!*exists) return true;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        *failed = {N_("cannot replace %s"), path, tr("it is a folder")};
        return false;
    }
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        *failed = {N_("cannot replace %s"), path, reason(ERROR_ACCESS_DENIED)};
        return false;
    }
    // Opened for writing, and closed untouched: a file the player may not
    // write is refused here as a replace would be.
    const HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // Held open a moment by another program: the replace says whether it lasts.
        if (error == ERROR_SHARING_VIOLATION) return true;
        *failed = {N_("cannot replace %s"), path, reason(error)};
        return false;
    }
    const bool regular = GetFileType(file) == FILE_TYPE_DISK;
    CloseHandle(file);
    if (!regular) {
        *failed = {N_("cannot replace %s"), path, tr("not a regular file")};
        return false;
    }
    return true;
}

bool hostReplaceFile(const std::string& path, const std::string& text, FileFailure* failed) {
    const std::string folder = hostFolderOf(path);
    std::string temp;
    std::wstring tempName;
    HANDLE file = INVALID_HANDLE_VALUE;
    // A new name each time: nothing already there is ever opened.
    for (int tries = 0; tries < 100 && file == INVALID_HANDLE_VALUE; ++tries) {
        temp = path + "." + freshSuffix();
        tempName = systemPath(temp);
        file = CreateFileW(tempName.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS &&
            GetLastError() != ERROR_ALREADY_EXISTS) {
            break;
        }
    }
    if (file == INVALID_HANDLE_VALUE) {
        *failed = {N_("cannot create a file in %s"), folder, reason(GetLastError())};
        return false;
    }
    // On disk before it replaces the old file: a power cut then leaves the
    // old file or the new one, never an empty one.
    bool ok = writeAll(file, text) && FlushFileBuffers(file);
    if (!ok) *failed = {N_("cannot write %s"), temp, reason(GetLastError())};
    if (!CloseHandle(file) && ok) {
        ok = false;
        *failed = {N_("cannot write %s"), temp, reason(GetLastError())};
    }
    if (ok) {
        const std::wstring name = systemPath(path);
        // A virus scanner or an indexer may hold the old file for a moment;
        // a read-only file stays refused at once, as Windows itself refuses
        // to move a file over one (which not every file system it reaches
        // does).
        for (int tries = 0;; ++tries) {
            const DWORD attributes = GetFileAttributesW(name.c_str());
            const bool readOnly = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
            if (!readOnly &&
                MoveFileExW(tempName.c_str(), name.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
                break;
            }
            const DWORD error = readOnly ? ERROR_ACCESS_DENIED : GetLastError();
            if (tries >= 10 || readOnly || (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED)) {
                ok = false;
                *failed = {N_("cannot replace %s"), path, reason(error)};
                break;
            }
            Sleep(20);
        }
    }
    if (!ok) DeleteFileW(tempName.c_str());
    return ok;
}

HostFolderLock::HostFolderLock(const std::string& folder, std::chrono::milliseconds patience)
    : handle_(reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE)) {
    const bool ends = !folder.empty() && (folder.back() == '\\' || folder.back() == '/');
    const std::string lockPath = folder + (ends ? "" : "\\") + LOCK_NAME;
    const HANDLE file = CreateFileW(systemPath(lockPath).c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // A folder where no lock file can be made: the save goes on, and
        // says itself why it can't make its file there.
        if (error == ERROR_ACCESS_DENIED && hostIsFolder(folder)) {
            state_ = State::Held;
            return;
        }
        why_ = reason(error);
        return;
    }
    const ULONGLONG giveUp = GetTickCount64() + static_cast<ULONGLONG>(std::max<long long>(patience.count(), 0));
    for (;;) {
        OVERLAPPED at {};
        if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) break;
        // A file system that can't lock (some network ones): the save goes
        // on without the lock rather than not at all.
        if (GetLastError() != ERROR_LOCK_VIOLATION && GetLastError() != ERROR_IO_PENDING) break;
        if (GetTickCount64() > giveUp) {
            state_ = State::Busy;
            CloseHandle(file);
            return;
        }
        Sleep(2);
    }
    handle_ = reinterpret_cast<std::intptr_t>(file);
    state_ = State::Held;
}

HostFolderLock::~HostFolderLock() {
    const HANDLE file = reinterpret_cast<HANDLE>(handle_);
    if (file == INVALID_HANDLE_VALUE) return;
    OVERLAPPED at {};
    UnlockFileEx(file, 0, 1, 0, &at);
    CloseHandle(file);
}

std::string hostEnvironment(const char* name) {
    const wchar_t* value = _wgetenv(widened(name).c_str());
    return value != nullptr ? narrowed(std::wstring(value)) : "";
}

std::string hostPlayerFolder() {
    // APPDATA as the session gives it (so that it can be pointed elsewhere),
    // or else where the system keeps the roaming application data.
    std::string base = hostEnvironment("APPDATA");
    if (!isAbsolute(base)) {
        base.clear();
        wchar_t* known = nullptr;
        if (SUCCEEDED(SHGetKnownFolderPath(ROAMING_APP_DATA, 0, nullptr, &known)) && known != nullptr) {
            base = narrowed(std::wstring(known));
        }
        CoTaskMemFree(known);
    }
    if (base.empty()) return "";
    if (base.back() != '\\' && base.back() != '/') base += '\\';
    return base + "snake3";
}

std::string hostConfigFolder() { return hostPlayerFolder(); }

const std::string& hostInstalledDataFolder() {
    // The game ships as one folder: the program beside its RESOURCES.
    static const std::string folder = [] {
        const std::string exe = hostExecutablePath();
        return exe.empty() ? std::string(".") : hostFolderOf(exe);
    }();
    return folder;
}
