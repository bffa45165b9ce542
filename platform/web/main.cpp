// snake3 in a browser: the program's entry point, which tells the page when the game has ended.
#include <emscripten.h>
#include <sys/stat.h>

#include "app/command_line.h"

// The page shows its last page (status 0: after QUIT's farewell) or the
// line the game said on stderr (platform/web/page/shell.js). The runtime stays: a tab
// cannot close itself, and there is nothing to tear down.
EM_JS(void, snake3PageEnded, (int status), { Module.snake3Shell.ended(status); });

int main(int argc, char** argv) {
    // Emscripten starts with a umask of 0777, which would leave every new
    // file (display.conf) unreadable, to the game too, from the next visit on.
    umask(022);
    const int status = runCommandLine(argc, argv);
    snake3PageEnded(status);
    return status;
}
