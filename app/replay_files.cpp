// Saving last.s3r and best.s3r beside the settings file, and snake3 --verify.
#include "replay_files.h"

#include <cstdint>
#include <cstdio>

#include "../game/replay.h"
#include "../game/replay_play.h"
#include "../platform/files.h"
#include "../platform/host_files.h"
#include "../platform/translate.h"
#include "settings.h"

// Stores finished games as replay files next to the settings, and reads replays back from a file
// or a share link. readReplay is the way in for both watching and verifying: it fetches or decodes
// the bytes, has decodeReplay turn them into a Replay, and leaves one line in why on failure. A
// failed save is reported on stderr.
const char* const LAST_REPLAY = "last.s3r";
const char* const BEST_REPLAY = "best.s3r";

std::string replayPath(const char* name) {
    // Starts from the file that saving the settings would write to, so the replays land in that
    // file's folder.
    const std::string folder = hostFolderOf(hostWriteTarget(hostSavePath(settingsPath())));
    return folder + PATH_SEPARATOR + name;
}

bool writeReplayFile(const std::string& path, const std::string& bytes) {
    FileFailure failed;
    bool had = false;
    // The second call runs just when the first succeeds, so failed describes the one that went
    // wrong.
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
    std::string why;
    Replay replay;
    if (!readReplay(path, replay, why)) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return 2;
    }
    const ReplayResult result = playReplay(replay);
    std::printf("%s\n", outcomeLine(result.outcome).c_str());
    // Flushed so that the outcome comes before the stderr line when both streams go to one place.
    std::fflush(stdout);
    if (result.matches(replay)) return 0;
    std::fprintf(stderr, "%s\n",
                 fill(tr("snake3: %s: %s; the file records %s"),
                      {path, result.mismatch.empty() ? tr("the game ends otherwise") : result.mismatch,
                       outcomeLine(replay.outcome)})
                     .c_str());
    return 1;
}

bool decodeBase64Url(const std::string& text, std::string& bytes) {
    std::size_t end = text.size();
    while (end > 0 && text[end - 1] == '=') --end;
    // A single leftover character carries 6 bits, too few for a byte; two leftover ones give one
    // byte, three give two.
    if (end % 4 == 1) return false;
    bytes.clear();
    bytes.reserve(end / 4 * 3 + 2);
    std::uint32_t bits = 0;
    int count = 0;
    for (std::size_t i = 0; i < end; ++i) {
        const char c = text[i];
        int value;
        if (c >= 'A' && c <= 'Z') value = c - 'A';
        else if (c >= 'a' && c <= 'z') value = c - 'a' + 26;
        else if (c >= '0' && c <= '9') value = c - '0' + 52;
        else if (c == '-') value = 62;
        else if (c == '_') value = 63;
        else return false;
        bits = (bits << 6) | static_cast<std::uint32_t>(value);
        count += 6;
        // count is the number of bits not yet written. "QUI" has the values 16, 20 and 8: after 20
        // there are 12 bits, whose top 8 are 65, 'A'; the 4 left and the next 6 give 66, 'B', and
        // the last 2 bits are dropped.
        if (count >= 8) {
            count -= 8;
            bytes += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return true;
}

bool readReplay(const std::string& pathOrLink, Replay& replay, std::string& why) {
    static const std::string MARK = "#replay=";
    const std::size_t mark = pathOrLink.rfind(MARK);
    std::string bytes;
    // An existing file whose name contains the mark is still read as a file.
    if (mark != std::string::npos && !hostExists(pathOrLink)) {
        const std::string text = pathOrLink.substr(mark + MARK.size());
        // Checked first, so that an overlong text is not decoded at all.
        if (text.size() > MAX_REPLAY_LINK) {
            why = tr("the link is too long for a replay");
        } else if (!decodeBase64Url(text, bytes)) {
            why = tr("the link does not hold a replay");
        } else if (decodeReplay(bytes, replay, why)) {
            return true;
        }
        why = fill(tr("snake3: the replay link: %s"), {why});
        return false;
    }
    if (readRegularFile(pathOrLink, MAX_REPLAY_BYTES, false, bytes, why) && decodeReplay(bytes, replay, why)) {
        return true;
    }
    why = "snake3: " + pathOrLink + ": " + why;
    return false;
}
