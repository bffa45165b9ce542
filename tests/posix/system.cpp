// The tests' system calls on POSIX systems: mkdtemp in /tmp, setenv, mkfifo, /dev/zero, the effective user.
#include "../system.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace testsystem {

// Gives the tests their POSIX system calls and the values that go with them. scratchFolder copies
// its pattern into a writable, null-terminated buffer because mkdtemp fills in the X's in place;
// an empty path reports failure. The link helpers return true once the link exists, since
// create_symlink throws on failure.
std::filesystem::path scratchFolder(const char* prefix) {
    std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    return mkdtemp(name.data()) != nullptr ? std::filesystem::path(name.data()) : std::filesystem::path();
}

void setVariable(const char* name, const char* value) {
    if (value != nullptr) {
        setenv(name, value, 1);
    } else {
        unsetenv(name);
    }
}

bool makeFifo(const std::filesystem::path& path) { return mkfifo(path.c_str(), 0644) == 0; }

bool linkEndlessDevice(const std::filesystem::path& path) {
    std::filesystem::create_symlink("/dev/zero", path);
    return true;
}

bool linkTo(const std::filesystem::path& target, const std::filesystem::path& link) {
    std::filesystem::create_symlink(target, link);
    return true;
}

const bool FILE_MODES = true;

// Root passes the permission checks, so a test expecting a refusal means nothing for it.
bool permissionsBind() { return geteuid() != 0; }

const char* const FOLDER_IN_THE_WAY = "Is a directory";

const char* const PLAYER_FOLDER_VARIABLE = "XDG_DATA_HOME";

const bool XDG_FOLDERS = true;

}  // namespace testsystem
