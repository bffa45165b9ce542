// Fuzz target: the replay reader and the replay player, given any bytes, with the check sum made right for half of them.
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/replay.h"
#include "game/replay_play.h"
#include "platform/headless/headless.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    headless::reset();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    // A wrong check sum stops every input at the reader's door: for half of
    // them it is put right, so that the fields and events behind it are read.
    if (size % 2 == 0 && size >= 4) {
        const std::uint32_t crc = crc32(bytes.data(), size - 4);
        for (int i = 0; i < 4; ++i) bytes[size - 4 + i] = static_cast<char>((crc >> (8 * i)) & 0xFF);
    }
    Replay replay;
    std::string why;
    if (!decodeReplay(bytes, replay, why)) {
        if (why.empty() || why.find('\n') != std::string::npos) std::abort();  // one line, always
        return 0;
    }
    // What was read is what was written: nothing is lost or made up.
    if (encodeReplay(replay) != bytes) std::abort();
    const ReplayResult first = playReplay(replay);
    // The same replay plays the same game every time.
    if (size % 8 == 0) {
        const ReplayResult second = playReplay(replay);
        if (!second.outcome.sameResult(first.outcome) || second.mismatch != first.mismatch) std::abort();
    }
    return 0;
}
