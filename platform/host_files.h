// The system's file calls the game makes, one function each: platform/posix/host_files.cpp or platform/windows/host_files.cpp.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

// Every path here is a host path in UTF-8, relative to the working folder
// or absolute. Folders in the paths the game builds are joined with
// PATH_SEPARATOR: '/' on POSIX systems, '\' on Windows (which also takes
// '/' in what it is given, so that a path from the environment works as it
// is written).
extern const char PATH_SEPARATOR;

// Why a file could not be written, in three pieces that make the one line
// the player reads: step + where + ": " + why ("cannot replace " +
// "/home/ann/.local/share/snake3/CUSTOM.QZ3" + ": Permission denied").
// why is the system's reason, or the game's own ("not a regular file").
// What failed: step, an English pattern for the catalogues whose %s is
// where ("cannot replace %s"); why, the reason ("Permission denied").
struct FileFailure {
    std::string step, where, why;
};

// The failure as the player reads it, in the player's language:
// "cannot replace /home/ann/.local/share/snake3/CUSTOM.QZ3: Permission denied".
std::string failureLine(const FileFailure& failed);

// ---- Reading

// Called by the settings loaders, the save (to merge with what is on disk),
// display.conf's reader and the sound loader. Reads the host file at path
// into text. Opening never blocks (a FIFO with no writer), and anything but
// a regular file (a folder, a FIFO, a device) is refused. A file larger
// than limit is read only up to limit when truncate is true, and refused
// otherwise. False, with why ("missing", "not a regular file", "larger than
// N bytes", or the system's reason), when it can't be read.
bool readRegularFile(const std::string& path, std::size_t limit, bool truncate, std::string& text, std::string& why);

// ---- Looking

// Called by hostPath, while it chooses the data folder: true when path
// names a folder (a link to one counts).
bool hostIsFolder(const std::string& path);

// Called by hostPath before it makes the player's settings file: true when
// anything at all is there under that name, even a link that leads nowhere.
bool hostExists(const std::string& path);

// Called by hostPath, while it chooses the data folder: true when both
// paths name one and the same folder, however they are spelt (links,
// case, 8.3 names); false when either cannot be looked at.
bool hostSameFolder(const std::string& a, const std::string& b);

// Called by settings.save and display.conf's writer: the folder holding
// path ("." for a bare name, the root for a file in the root).
std::string hostFolderOf(const std::string& path);

// ---- Writing

// Called by hostPath and hostSavePath for the player's folder, and by
// display.conf's writer for its folder: makes folder and any missing
// parents (only the player may enter them, where the system has modes).
// True when folder is a folder afterwards. Otherwise *failure holds the
// first folder that could not be made and why
// ("/home/ann/.local/share/snake3: Permission denied").
bool hostMakeFolders(const std::string& folder, std::string* failure);

// Called by hostPath on the player's first start, to copy the shipped
// settings file: writes text to a new file at path. Never replaces or opens
// anything already there; leaves nothing behind when it fails.
bool hostCreateFile(const std::string& path, const std::string& text);

// Called by settings.save before it looks at the settings file: where a
// write to path must go so that a symbolic link stays and the file it names
// is replaced. path itself when it is no link.
std::string hostWriteTarget(const std::string& path);

// Called by settings.save, under the folder lock, before it reads the
// settings file to merge with it: true when there is nothing at path
// (*exists false) or a regular file the player may write (*exists true).
// False, with failed ("cannot replace " + path + why), for a folder, a
// FIFO, a device, a read-only file, or a file the player may not write.
bool hostCanReplace(const std::string& path, bool* exists, FileFailure* failed);

// Called by settings.save and display.conf's writer: replaces the file at
// path with text, whole or not at all. The text goes to a new file beside
// path under a fresh name (so nothing planted beside it is ever opened), is
// flushed to disk, and then takes path's place in one step, so that a power
// cut leaves the old file or the new one, never an empty one. The new file
// keeps the old one's mode, or where there was none gets 0644 as the umask
// allows (POSIX). On Windows a read-only file is not replaced (on POSIX
// systems that is hostCanReplace's part, as a folder's modes decide a
// rename there). False, with failed
// ("cannot create a file in " + folder, "cannot write " + the new file, or
// "cannot replace " + path, and why), when it fails; nothing is then left
// beside path, and path is as before.
bool hostReplaceFile(const std::string& path, const std::string& text, FileFailure* failed);

// Called by settings.save around its read, merge and write: holds an
// advisory lock on a folder, so that another window's save into the same
// folder waits until this one is done. Waits at most patience for another
// holder to let go. On POSIX the folder itself is locked; on Windows a file
// "snake3.lock" in it. Where the folder can't be locked at all (some network
// file systems) the save goes on unlocked rather than not at all, and the
// lock counts as held. Let go when the object ends.
class HostFolderLock {
public:
    enum class State { Held, Busy, Failed };
    HostFolderLock(const std::string& folder, std::chrono::milliseconds patience);
    ~HostFolderLock();
    HostFolderLock(const HostFolderLock&) = delete;
    HostFolderLock& operator=(const HostFolderLock&) = delete;

    // Busy: another holder kept it past the patience. Failed: the folder
    // can't be opened, and why() says why.
    State state() const { return state_; }
    const std::string& why() const { return why_; }

private:
    std::intptr_t handle_;  // a file descriptor or a HANDLE
    State state_ = State::Failed;
    std::string why_;
};

// ---- Where things are

// Called by hostPath for SNAKE3_DATA_DIR: the environment variable's value
// in UTF-8, or empty when it is not set.
std::string hostEnvironment(const char* name);

// Called by playerFolder (the settings file, the pad mappings): the game's
// folder for the player's own files. On POSIX systems
// ${XDG_DATA_HOME:-$HOME/.local/share}/snake3 (a relative XDG_DATA_HOME is
// ignored; without HOME the passwd entry's home is used); on Windows
// %APPDATA%\snake3. Empty when there is no such folder at all.
std::string hostPlayerFolder();

// Called by displayConfPath: the game's folder for the player's display
// configuration. On POSIX systems ${XDG_CONFIG_HOME:-$HOME/.config}/snake3
// (as hostPlayerFolder for a relative value or a missing HOME); on Windows
// %APPDATA%\snake3, as hostPlayerFolder. Empty when there is none.
std::string hostConfigFolder();

// Called by hostInstalledDataFolder and by the window's title: the running
// program's path, links resolved; empty when the system does not tell (the
// web).
std::string hostExecutablePath();

// Called by hostPath when the game runs neither with SNAKE3_DATA_DIR nor in
// a folder holding RESOURCES: the installed data folder, which holds
// RESOURCES. On POSIX systems DATADIR/snake3 beside the executable (as the
// build's layout puts it, ../share/snake3 or ../share/games/snake3 from
// the program's folder) or else where the build meant to install it; on
// Windows the executable's own folder.
const std::string& hostInstalledDataFolder();

// Called by hostSavePath when there is no player's folder: a folder in
// which nobody, not even an administrator, can make a file, so that the
// save fails and says so.
extern const char* const UNUSABLE_FOLDER;
