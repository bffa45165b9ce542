// Benchmarks of replays: checking a recorded ten-minute game as snake3 --verify does, and the size of its file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "../tests/recorded_game.h"
#include "app/settings.h"
#include "game/random.h"
#include "game/replay.h"
#include "game/replay_play.h"

namespace {

namespace fs = std::filesystem;

constexpr std::int64_t TEN_MINUTES = 10 * 60 * 1000;

// A scratch working folder with the shipped data files, the headless clock
// and the NORMAL level's rules; the snake passes through the walls, so that
// the bot's games last.
class ReplaySession {
public:
    ReplaySession() {
        previous_ = fs::current_path();
        char pattern[] = "/tmp/snake3-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr) std::abort();
        dir_ = pattern;
        fs::copy(fs::path(SNAKE3_SOURCE_DIR) / "RESOURCES", dir_ / "RESOURCES", fs::copy_options::recursive);
        fs::current_path(dir_);
        headless::reset();
        headless::setTimeLimit(headless::now() + 2000000000u);
        settings = Settings{};
        ok_ = loadSettings();
        settings.difficulty = 1;
        ok_ = ok_ && loadDifficulty();
        settings.isMaster = 0;
        settings.isWallHacker = 1;
        settings.showSpecial = 1;
    }
    ~ReplaySession() {
        fs::current_path(previous_);
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    bool ok() const { return ok_; }

    // The first of the bot's games that lasts playMs, or empty.
    static std::string gameOf(std::int64_t playMs) {
        for (unsigned seed = 1; seed <= 50; ++seed) {
            seedGameRandom(seed);
            recorded::BotOptions options;
            options.seed = seed;
            options.playMs = playMs;
            Snake snake;
            std::string bytes = recorded::playBotGame(options, snake);
            Replay replay;
            std::string why;
            if (decodeReplay(bytes, replay, why) && replay.outcome.end == GameEnd::BackToMenu) return bytes;
        }
        return {};
    }

private:
    fs::path dir_;
    fs::path previous_;
    bool ok_ = false;
};

// Reading and playing again a ten-minute game on the NORMAL level: the
// work of snake3 --verify once the file is read.
void BM_VerifyTenMinuteGame(benchmark::State& state) {
    ReplaySession session;
    if (!session.ok()) {
        state.SkipWithError("no data files");
        return;
    }
    const std::string bytes = ReplaySession::gameOf(TEN_MINUTES);
    if (bytes.empty()) {
        state.SkipWithError("the bot never lasted ten minutes");
        return;
    }
    Replay replay;
    std::string why;
    bool matched = true;
    for (auto _ : state) {
        decodeReplay(bytes, replay, why);
        const ReplayResult result = playReplay(replay);
        matched = matched && result.matches(replay);
        benchmark::DoNotOptimize(result.outcome.board);
    }
    if (!matched) state.SkipWithError("the game did not play again to its end");
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
    state.counters["steps"] = static_cast<double>(replay.outcome.steps);
    state.counters["events"] = static_cast<double>(replay.eventCount);
    state.counters["score"] = static_cast<double>(replay.outcome.score);
}
BENCHMARK(BM_VerifyTenMinuteGame)->Unit(benchmark::kMillisecond);

// The files of the bot's games on the NORMAL level, each ended after five
// minutes if the snake lives that long: their largest and mean size in
// bytes, and the mean per five minutes of play.
void BM_FiveMinuteGameFileSize(benchmark::State& state) {
    ReplaySession session;
    if (!session.ok()) {
        state.SkipWithError("no data files");
        return;
    }
    constexpr unsigned GAMES = 8;
    double bytes = 0, largest = 0, ms = 0;
    for (auto _ : state) {
        for (unsigned seed = 1; seed <= GAMES; ++seed) {
            seedGameRandom(seed);
            recorded::BotOptions options;
            options.seed = seed;
            options.playMs = TEN_MINUTES / 2;
            Snake snake;
            const std::string file = recorded::playBotGame(options, snake);
            Replay replay;
            std::string why;
            if (!decodeReplay(file, replay, why)) state.SkipWithError(why.c_str());
            bytes += static_cast<double>(file.size());
            largest = std::max(largest, static_cast<double>(file.size()));
            ms += replay.outcome.duration;
        }
    }
    state.counters["largest_bytes"] = largest;
    state.counters["mean_bytes"] = bytes / GAMES;
    state.counters["bytes_per_5_min"] = bytes * static_cast<double>(TEN_MINUTES / 2) / ms;
}
BENCHMARK(BM_FiveMinuteGameFileSize)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
