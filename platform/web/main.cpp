// snake3 in a browser: the program's entry point, which tells the page when the game has ended.
#include <emscripten.h>
#include <sys/stat.h>

#include <string>

#include "app/command_line.h"
#include "app/replay_files.h"
#include "platform/opened_files.h"

// The page shows its last page (status 0: after QUIT's farewell) or the
// line the game said on stderr (platform/web/page/shell.js). The runtime stays: a tab
// cannot close itself, and there is nothing to tear down.
EM_JS(void, snake3PageEnded, (int status), { Module.snake3Shell.ended(status); });

// The page hands the game a replay: a file it wrote into the file system
// (one dropped on the page), or the text of a share link ("#replay=...").
// It writes the text into the buffer snake3ReplayText gives, then calls
// snake3OpenReplay; the main menu plays it on its next pass. (Called
// directly, not through ccall, which takes a sleeping game's pending
// wake-up for the call's own.)
namespace {
std::string pageText;
std::string lastReplayPath;
}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE char* snake3ReplayText(int size) {
    pageText.assign(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
    return pageText.data();
}

extern "C" EMSCRIPTEN_KEEPALIVE void snake3OpenReplay() {
    pushOpenedFile(pageText.c_str());
    pageText = std::string();
}

// Where the game keeps the game just played, for the page's "Share replay".
extern "C" EMSCRIPTEN_KEEPALIVE const char* snake3LastReplayPath() {
    lastReplayPath = replayPath(LAST_REPLAY);
    return lastReplayPath.c_str();
}

int main(int argc, char** argv) {
    // Emscripten starts with a umask of 0777, which would leave every new
    // file (display.conf) unreadable, to the game too, from the next visit on.
    umask(022);
    const int status = runCommandLine(argc, argv);
    snake3PageEnded(status);
    return status;
}
