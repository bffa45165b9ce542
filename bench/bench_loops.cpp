// Benchmarks on the headless backend: one pass of the main menu, one pass of the play loop, one frame shown.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "app/screen.h"
#include "app/settings.h"
#include "app/sounds.h"
#include "game/game_interface.h"
#include "platform/backend.h"
#include "platform/files.h"
#include "platform/headless/headless.h"
#include "platform/video.h"
#include "screens/main_interface.h"

namespace {

namespace fs = std::filesystem;

// A scratch working folder with a copy of the shipped data files, and an
// open headless window with the game's origin and the shipped settings.
class Session {
public:
    Session() {
        previous_ = fs::current_path();
        char pattern[] = "/tmp/snake3-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr) std::abort();
        dir_ = pattern;
        fs::copy(fs::path(SNAKE3_SOURCE_DIR) / "RESOURCES", dir_ / "RESOURCES", fs::copy_options::recursive);
        fs::current_path(dir_);
        headless::reset();
        // A benchmark may run for hours of virtual time.
        headless::setTimeLimit(headless::now() + 2000000000u);
        lastMouseMessage = MouseMessage{};
        settings = Settings{};
        ok_ = openWindow(WINDOW_WIDTH, WINDOW_HEIGHT, 0) && loadSettings() && loadDifficulty();
        setOrigin(10, 10);
    }
    ~Session() {
        closeWindow();
        fs::current_path(previous_);
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    bool ok() const { return ok_; }

private:
    fs::path dir_;
    fs::path previous_;
    bool ok_ = false;
};

// Makes every 1 ms pass of a screen loop one benchmark iteration: at each
// virtual millisecond the next iteration starts; when the benchmark has
// enough, leave() is called once to end the loop.
void passPerIteration(benchmark::State& state, std::function<bool()> failed, std::function<void()> leave) {
    auto next = std::make_shared<std::function<void()>>();
    *next = [&state, failed, leave, next] {
        if (failed()) state.SkipWithError("the loop left its normal course");
        if (state.KeepRunning()) {
            headless::at(headless::now() + 1, *next);
        } else {
            leave();
            *next = nullptr;  // break the cycle
        }
    };
    headless::at(headless::now() + 1, *next);
}

// The idle main menu: the title wanders, no pointer over the window.
void BM_MainMenuPass(benchmark::State& state) {
    Session session;
    if (!session.ok()) {
        state.SkipWithError("no data files or no font");
        return;
    }
    passPerIteration(
        state, [] { return false; }, [] { headless::setKey(Key::Escape, true); });
    MainInterface menu;
    menu.run();
}
BENCHMARK(BM_MainMenuPass);

// A game in progress on the NORMAL level: the snake runs right through the
// walls for good (no special foods, so it cannot be poisoned), stepping
// every 40 ms and refreshing the time left on each step.
void BM_GameLoopPass(benchmark::State& state) {
    Session session;
    if (!session.ok()) {
        state.SkipWithError("no data files or no font");
        return;
    }
    settings.isWallHacker = 1;
    settings.showSpecial = 0;
    headless::setKey(Key::D, true);
    const std::string dead = hostPath(SOUND_DEAD);
    const Button back = columnButton(SLOT_BOTTOM, L"BACK TO MENU");
    const int backX = back.left + back.width / 2 + 10;
    const int backY = back.top + back.height / 2 + 10;
    passPerIteration(
        state, [&] { return !headless::sounds().empty() && headless::sounds().back().path == dead; },
        [&] { headless::clickAt(headless::now(), backX, backY); });
    GameInterface game;
    game.run();
}
BENCHMARK(BM_GameLoopPass);

// One frame's presentation in batch mode: a change of range(0) rows and
// range(1) columns is flushed, the backend takes the changed rows and
// columns and converts them to the usual X11 pixel layout (0xAARRGGBB).
void BM_PresentFrame(benchmark::State& state) {
    Session session;
    if (!session.ok()) {
        state.SkipWithError("no font");
        return;
    }
    const int rows = static_cast<int>(state.range(0));
    const int columns = static_cast<int>(state.range(1));
    std::vector<std::uint32_t> surface(static_cast<size_t>(WINDOW_WIDTH) * WINDOW_HEIGHT);
    beginBatch();
    takeShownChange();
    Color colour = 0x555555;
    for (auto _ : state) {
        colour ^= 0xFFFFFF;
        setFillColor(colour);
        solidRect(10, 0, 10 + columns - 1, rows - 1);  // a board cell when both are 5
        flushBatch();
        const RowSpan change = takeShownChange();
        for (int y = change.first; y <= change.last; ++y) {
            const std::uint32_t* s = shownRow(y);
            std::uint32_t* d = surface.data() + static_cast<size_t>(y) * WINDOW_WIDTH;
            for (int x = change.left; x <= change.right; ++x) {
                const std::uint32_t p = s[x];
                d[x] = 0xFF000000u | ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu);
            }
        }
        benchmark::DoNotOptimize(surface.data());
        benchmark::ClobberMemory();
    }
    endBatch();
}
BENCHMARK(BM_PresentFrame)->Args({5, 5})->Args({WINDOW_HEIGHT - 20, WINDOW_WIDTH - 20});

}  // namespace
