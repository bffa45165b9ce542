// The tests' system calls on Windows: a fresh folder in %TEMP%, the CRT's and the process's environment, and no FIFOs or devices.
#include "../system.h"

#include <windows.h>

#include <cstdlib>
#include <string>

namespace testsystem {

std::filesystem::path scratchFolder(const char* prefix) {
    const std::filesystem::path temp = std::filesystem::temp_directory_path();
    const std::string stem = std::string(prefix) + "-" + std::to_string(GetCurrentProcessId()) + "-";
    for (unsigned n = GetTickCount();; ++n) {
        std::filesystem::path folder = temp / (stem + std::to_string(n % 1000000));
        if (CreateDirectoryW(folder.c_str(), nullptr)) return folder;
        if (GetLastError() != ERROR_ALREADY_EXISTS) return {};
    }
}

void setVariable(const char* name, const char* value) {
    // The C runtime's copy (getenv, _wgetenv) and the process's own.
    _putenv_s(name, value != nullptr ? value : "");
    SetEnvironmentVariableA(name, value);
}

bool makeFifo(const std::filesystem::path&) { return false; }

bool linkEndlessDevice(const std::filesystem::path&) { return false; }

bool linkTo(const std::filesystem::path&, const std::filesystem::path&) { return false; }

const bool FILE_MODES = false;

bool permissionsBind() { return false; }

const char* const FOLDER_IN_THE_WAY = "it is a folder";

const char* const PLAYER_FOLDER_VARIABLE = "APPDATA";

const bool XDG_FOLDERS = false;

}  // namespace testsystem
