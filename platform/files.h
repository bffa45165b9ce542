// Data paths: the game names its files as "RESOURCES\DATA\CUSTOM.QZ3"; these map them to host files.
#pragma once

#include <cstdint>
#include <string>

// Called before any data file or sound is opened for reading: the data path
// as a host path in UTF-8, from the first of these that applies:
// - the folder named by SNAKE3_DATA_DIR, when set (it holds RESOURCES/);
// - RESOURCES/ in the working folder, when there is one: the path stays
//   relative, as in a source checkout (but not when the working folder is
//   the installed data folder itself);
// - the installed data folder DATADIR/snake3 (<prefix>/share/snake3, or
//   /usr/share/games/snake3 in the games layout), found beside the
//   executable or else where the build configured it; on Windows the
//   executable's own folder (hostInstalledDataFolder).
// Its folders are joined with the system's separator ('\' on Windows).
// With the last two, the settings file is the player's own CUSTOM.QZ3 in
// playerFolder(): on the first start it is created from the shipped one (it
// is never overwritten), and while it can't be created the shipped one is
// read instead.
std::string hostPath(const std::wstring& dataPath);

// Called by settings.save() before it writes the settings file: hostPath,
// except that the settings file always maps into playerFolder() (created
// when missing), never onto the shipped copy. When there is no home folder
// at all, a path that can't be written, so that the save fails.
std::string hostSavePath(const std::wstring& dataPath);

// Called by settings.save() when the settings file's folder can't be used:
// the first folder that hostSavePath's last call could not make, and why
// ("/home/ann/.local/share/snake3: Permission denied"); empty when there was
// none.
const std::string& folderFailure();

// Called by hostPath, hostSavePath and the pad mappings' loader: the
// player's own folder, hostPlayerFolder() (platform/host_files.h):
// ${XDG_DATA_HOME:-$HOME/.local/share}/snake3 on POSIX systems,
// %APPDATA%\snake3 on Windows. Empty when there is no home folder at all.
std::string playerFolder();

// Wide text (UTF-32, or UTF-16 where wchar_t has 16 bits) as UTF-8.
std::string toUtf8(const std::wstring& text);
