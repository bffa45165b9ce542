// The compose table on Linux: an empty one for SDL's input method, since the game takes no text.
#include <cstdlib>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

#include "system_parts.h"

// SDL opens an X input method (and on Wayland a compose table of
// xkbcommon's), and reading the locale's table of compose sequences for it
// takes a good part of the start-up (and half a megabyte). The game reads
// keys by their position and never takes text, so it gets an empty table,
// unless the player names one: a file in memory holding one comment line.
// (/dev/null served Xlib, but xkbcommon maps the file into memory, which a
// device or an empty file cannot be, and says so on every start.)
void linuxsystem::skipComposeTable() {
    if (std::getenv("XCOMPOSEFILE") != nullptr) {
        return;
    }
    static int table = -1;
    if (table < 0) {
        table = memfd_create("snake3-compose", MFD_CLOEXEC);
        static const char TEXT[] = "# no compose sequences: snake3 takes no text\n";
        if (table >= 0 && write(table, TEXT, sizeof TEXT - 1) != static_cast<ssize_t>(sizeof TEXT - 1)) {
            close(table);
            table = -1;
        }
    }
    if (table >= 0) {
        setenv("XCOMPOSEFILE", ("/proc/self/fd/" + std::to_string(table)).c_str(), 0);
    }
}
