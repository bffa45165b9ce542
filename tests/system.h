// What the tests ask of the system they run on: scratch folders, the environment, special files; tests/posix/ or tests/windows/system.cpp.
#pragma once

#include <filesystem>

namespace testsystem {

// A new, empty folder of the test's own, named after prefix, in the
// system's temporary folder.
std::filesystem::path scratchFolder(const char* prefix);

// Sets an environment variable, or unsets it when value is nullptr.
void setVariable(const char* name, const char* value);

// Makes a FIFO at path. False where the system has none (Windows).
bool makeFifo(const std::filesystem::path& path);

// Makes path a link to a device that reads without end (/dev/zero). False
// where the system has none (Windows).
bool linkEndlessDevice(const std::filesystem::path& path);

// Makes link a symbolic link to target. False where that takes a privilege
// the tests may not have (Windows).
bool linkTo(const std::filesystem::path& target, const std::filesystem::path& link);

// True where files have POSIX modes (rw-r--r--).
extern const bool FILE_MODES;

// True when a file or folder without write permission keeps the tests out:
// on POSIX systems unless the tests run as root; never on Windows, where
// a folder's read-only flag does not stop a new file.
bool permissionsBind();

// Why a file can't be replaced by one when a folder has its name, as the
// game's save says it.
extern const char* const FOLDER_IN_THE_WAY;

// The variable naming the folder that holds the player's folder (snake3 in
// it): XDG_DATA_HOME, or APPDATA on Windows.
extern const char* const PLAYER_FOLDER_VARIABLE;

// True where the game's folders follow the XDG variables and HOME (POSIX
// systems); Windows has %APPDATA%.
extern const bool XDG_FOLDERS;

}  // namespace testsystem
