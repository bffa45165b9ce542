// Saving last.s3r and best.s3r beside the settings file, and snake3 --verify.
#include "replay_files.h"

#include <cstdio>

#include "../game/replay.h"
#include "../game/replay_play.h"
#include "../platform/files.h"
#include "../platform/host_files.h"
#include "../platform/translate.h"
#include "settings.h"

const char* const LAST_REPLAY = "last.s3r";
const char* const BEST_REPLAY = "best.s3r";

std::string replayPath(const char* name) {
    const std::string folder = hostFolderOf(hostWriteTarget(hostSavePath(settingsPath())));
    return folder + PATH_SEPARATOR + name;
}

bool writeReplayFile(const std::string& path, const std::string& bytes) {
    FileFailure failed;
    bool had = false;
    if (hostCanReplace(path, &had, &failed) && hostReplaceFile(path, bytes, &failed)) {
        return true;
    }
    std::fprintf(stderr, "%s\n", fill(tr("snake3: replay not saved: %s"), {failureLine(failed)}).c_str());
    return false;
}

void saveLastReplay(const std::string& bytes) {
    if (!bytes.empty()) writeReplayFile(replayPath(LAST_REPLAY), bytes);
}

int verifyReplayFile(const std::string& path) {
    std::string bytes, why;
    Replay replay;
    if (!readRegularFile(path, MAX_REPLAY_BYTES, false, bytes, why) || !decodeReplay(bytes, replay, why)) {
        std::fprintf(stderr, "snake3: %s: %s\n", path.c_str(), why.c_str());
        return 2;
    }
    const ReplayResult result = playReplay(replay);
    std::printf("%s\n", outcomeLine(result.outcome).c_str());
    std::fflush(stdout);
    if (result.matches(replay)) return 0;
    std::fprintf(stderr, "%s\n",
                 fill(tr("snake3: %s: %s; the file records %s"),
                      {path, result.mismatch.empty() ? tr("the game ends otherwise") : result.mismatch,
                       outcomeLine(replay.outcome)})
                     .c_str());
    return 1;
}
