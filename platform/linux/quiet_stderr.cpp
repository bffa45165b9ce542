// Muting stderr on Linux while the sound device opens, since the audio libraries (ALSA, PulseAudio, PipeWire) chatter there.
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

#include "../sdl/system.h"

int sdlsystem::quietStderr() {
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved >= 0 && null >= 0) {
        dup2(null, STDERR_FILENO);
    }
    if (null >= 0) {
        close(null);
    }
    return saved;
}

void sdlsystem::restoreStderr(int saved) {
    if (saved >= 0) {
        dup2(saved, STDERR_FILENO);
        close(saved);
    }
}
