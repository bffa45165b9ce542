// Records a demo game for tests/replays/: a bot plays the whole program (menu, START, the play loop, death or BACK TO MENU) on the headless backend, and the last.s3r the game saves is copied out.
//
// Usage: record_demo --level 0..3 [--master] [--wall-hacker] [--goal play|poison|effects]
//                    [--bot-seed N] [--seconds S] [--pause-at S] --out FILE
//
// The program runs as a player's game does (runProgram): the level files of
// this checkout, a player's folder of its own (XDG_DATA_HOME in a scratch
// folder) whose CUSTOM.QZ3 names the level and switches, the generator
// seeded from the time. The bot clicks START, then, after each step of the
// snake, presses the steering key of its choice, as a player taps keys
// between steps; the game's own loop and recorder do the rest and write
// last.s3r. Goals: "play" heads for any food but poison until the snake
// dies or S seconds of play have passed (then BACK TO MENU); "poison"
// plays so for S seconds, then seeks the poisoned food until it kills the
// snake; "effects" eats each of the five special foods in turn and lives
// through its effect, then plays on until S seconds. A game that misses its
// goal is played again with the next bot seed. tools/record_demos.sh records
// the whole set.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "app/entry.h"
#include "app/replay_files.h"
#include "app/screen.h"
#include "game/board.h"
#include "game/game_interface.h"
#include "game/replay.h"
#include "game/replay_play.h"
#include "game/replay_record.h"
#include "game/snake.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/headless/headless.h"
#include "screens/main_interface.h"

namespace fs = std::filesystem;

// The snake of the game under way: every game begins through the recorder,
// whose begin is wrapped at link time (-Wl,--wrap) to note it.
namespace {
const Snake* current = nullptr;
}

extern "C" void __real__ZN12GameRecorder5beginERK5Snake(GameRecorder* self, const Snake& snake);
extern "C" void __wrap__ZN12GameRecorder5beginERK5Snake(GameRecorder* self, const Snake& snake) {
    current = &snake;
    __real__ZN12GameRecorder5beginERK5Snake(self, snake);
}

namespace {

enum class Goal { Play, Poison, Effects };

struct Options {
    int level = 1;
    bool master = false, wallHacker = false;
    Goal goal = Goal::Play;
    unsigned botSeed = 1;
    std::int64_t playMs = 90000;
    std::int64_t pauseAt = -1;  // ms into the game; -1: no pause
    std::string out;
};

bool wraps(const Snake& snake) { return snake.isWallHacker || snake.effect == EFFECT_INVINCIBLE; }

Cell ahead(const Snake& snake, Cell from, int direction) {
    Cell c{from.x + directionDx(direction), from.y + directionDy(direction)};
    if (wraps(snake)) {
        if (c.x >= WALL_HIGH) c.x = 1;
        else if (c.x <= WALL_LOW) c.x = FIELD_LAST;
        if (c.y >= WALL_HIGH) c.y = 1;
        else if (c.y <= WALL_LOW) c.y = FIELD_LAST;
    }
    return c;
}

bool blocked(std::uint32_t code, bool poisonOk) {
    return code == CELL_WALL || code == CELL_SNAKE || (!poisonOk && code == CELL_POISONED_FOOD);
}

// The free cells reachable from c (up to a bound), so that the bot does not
// coil itself into a pocket.
int room(const Snake& snake, Cell c, bool poisonOk) {
    constexpr std::size_t ENOUGH = 400;
    static std::vector<std::uint32_t> seen(BOARD_CELLS * BOARD_CELLS, 0);
    static std::uint32_t stamp = 0;
    ++stamp;
    std::vector<Cell> queue{c};
    seen[static_cast<std::size_t>(c.x * BOARD_CELLS + c.y)] = stamp;
    for (std::size_t i = 0; i < queue.size() && queue.size() < ENOUGH; ++i) {
        for (int d = 1; d <= 8; d += snake.isMaster ? 1 : 2) {
            const Cell n = ahead(snake, queue[i], d);
            const std::size_t at = static_cast<std::size_t>(n.x * BOARD_CELLS + n.y);
            if (n.x <= WALL_LOW || n.x >= WALL_HIGH || n.y <= WALL_LOW || n.y >= WALL_HIGH) continue;
            if (blocked(board[n.x][n.y], poisonOk) || seen[at] == stamp) continue;
            seen[at] = stamp;
            queue.push_back(n);
        }
    }
    return static_cast<int>(std::min(queue.size(), ENOUGH));
}

// Distance between two cells as the snake moves, through the walls when it may.
int distance(const Snake& snake, Cell a, Cell b) {
    int dx = std::abs(a.x - b.x), dy = std::abs(a.y - b.y);
    if (wraps(snake)) {
        dx = std::min(dx, FIELD_LAST - dx);
        dy = std::min(dy, FIELD_LAST - dy);
    }
    return snake.isMaster ? std::max(dx, dy) : dx + dy;
}

// The direction towards the nearest wanted food among the moves that hit
// nothing and leave room; a turn for no reason now and then.
int choose(const Snake& snake, const std::vector<std::uint32_t>& wanted, bool poisonOk, std::mt19937& random) {
    std::vector<Cell> foods;
    for (int x = 1; x <= FIELD_LAST; ++x) {
        for (int y = 1; y <= FIELD_LAST; ++y) {
            if (std::find(wanted.begin(), wanted.end(), board[x][y]) != wanted.end()) foods.push_back({x, y});
        }
    }
    const bool whim = random() % 48 == 0;
    const Cell head{snake.head->x, snake.head->y};
    int best = snake.direction == 0 ? 1 : snake.direction;
    long bestScore = -100000000;
    for (int d = 1; d <= 8; ++d) {
        if (!snake.isMaster && d % 2 == 0) continue;
        if (snake.direction != 0 && (d - snake.direction == 4 || snake.direction - d == 4)) continue;
        const Cell c = ahead(snake, head, d);
        if (blocked(board[c.x][c.y], poisonOk)) continue;
        const int space = room(snake, c, poisonOk);
        long score = 100L * std::min(space, std::max(60, 3 * snake.length));
        long nearest = 400;
        for (const Cell& f : foods) nearest = std::min<long>(nearest, distance(snake, c, f));
        score -= 2 * nearest;
        if (d == snake.direction) score += 1;
        if (whim) score += static_cast<long>(random() % 6);
        if (score > bestScore) {
            bestScore = score;
            best = d;
        }
    }
    return best;
}

Key keyOf(int direction) {
    static constexpr Key KEYS[] = {Key::D, Key::C, Key::S, Key::Z, Key::A, Key::Q, Key::W, Key::E};
    return KEYS[direction - 1];
}

void clickButton(std::uint32_t tick, const Button& b) {
    // Window pixels: the game draws at the origin (10, 10).
    headless::clickAt(tick, b.left + b.width / 2 + 10, b.top + b.height / 2 + 10);
}

// The bot's whole run: clicks START, steers after each step, and leaves.
class Bot {
public:
    explicit Bot(const Options& options) : options_(options), random_(options.botSeed) {}

    void start() { later(headless::now() + 1); }

    bool goalMet() const {
        switch (options_.goal) {
        case Goal::Play: return true;
        case Goal::Poison: return diedOfPoison_;
        case Goal::Effects: return std::all_of(outlived_, outlived_ + 5, [](bool b) { return b; });
        }
        return false;
    }
    const char* effectsLine() const { return effects_.c_str(); }

private:
    void tick() {
        const std::uint32_t now = headless::now();
        const Snake* snake = current;
        if (snake == nullptr || snake->head == nullptr) {
            // START, once the opening has given way to the menu.
            clickButton(now + 1, columnButton(SLOT_1, START_CAPTION));
            return later(now + 300);
        }
        if (gameStart_ < 0) gameStart_ = elapsedMs();
        const std::int64_t played = elapsedMs() - gameStart_ - pausedMs_;
        if (snake->effect == EFFECT_DEAD) {
            diedOfPoison_ = lastEffect_ == EFFECT_POISONED && snake->length <= 2;
            // The game-over screen a while, then the menu (Esc); the
            // recording stops there.
            headless::navAt(now + 1500, NavPress::Back);
            headless::setTimeLimit(now + 2500);
            return;
        }
        noteEffect(*snake);
        if (played >= options_.playMs && (options_.goal != Goal::Poison) && (options_.goal != Goal::Effects || goalMet())) {
            clickButton(now + 1, columnButton(SLOT_BOTTOM, BACK_TO_MENU_CAPTION));
            headless::setTimeLimit(now + 1000);
            return;
        }
        if (options_.pauseAt >= 0 && !paused_ && played >= options_.pauseAt) {
            paused_ = true;
            const std::uint32_t length = 1200 + random_() % 2000;
            clickButton(now + 1, columnButton(SLOT_1, PAUSE_CAPTION));
            clickButton(now + 1 + length, columnButton(SLOT_BOTTOM, BACK_CAPTION));
            pausedMs_ += length;
            return later(now + length + 50);
        }
        if (snake->steps != seenSteps_) {
            seenSteps_ = snake->steps;
            steer(*snake, played);
        }
        later(static_cast<std::uint32_t>(std::max<std::int64_t>(now + 1, snake->nextDue() + 1 - elapsedMs() + now)));
    }

    void later(std::uint32_t tick) {
        headless::at(tick, [this] { this->tick(); });
    }

    void noteEffect(const Snake& snake) {
        if (snake.effect != lastEffect_) {
            // Lived through: the effect ran out, not replaced by another.
            if (snake.effect == EFFECT_NONE && lastEffect_ >= EFFECT_INVINCIBLE && lastEffect_ <= EFFECT_INVISIBLE &&
                !outlived_[lastEffect_ - 1]) {
                outlived_[lastEffect_ - 1] = true;
                effects_ += std::to_string(lastEffect_);
            }
            lastEffect_ = snake.effect;
        }
    }

    void steer(const Snake& snake, std::int64_t played) {
        std::vector<std::uint32_t> wanted;
        bool poisonOk = false;
        switch (options_.goal) {
        case Goal::Play:
            wanted = everythingBut({CELL_POISONED_FOOD});
            break;
        case Goal::Poison:
            // Faster first, so that each poisoned step costs more, then
            // the poison alone whenever some lies on the board.
            if (played >= options_.playMs && onBoard(CELL_POISONED_FOOD)) {
                wanted = {CELL_POISONED_FOOD};
                poisonOk = true;
            } else {
                wanted = everythingBut({CELL_POISONED_FOOD, CELL_SLOW_FOOD});
            }
            break;
        case Goal::Effects:
            if (snake.effect == EFFECT_NONE) {
                // The kinds still to live through that lie on the board;
                // the poison only once the snake can spare the segments.
                for (int kind = 1; kind <= 5; ++kind) {
                    const auto code = static_cast<std::uint32_t>(CELL_NORMAL_FOOD + kind);
                    if (outlived_[kind - 1] || !onBoard(code)) continue;
                    if (kind == EFFECT_POISONED && snake.length < 30) continue;
                    wanted.push_back(code);
                    if (kind == EFFECT_POISONED) poisonOk = true;
                }
            }
            if (wanted.empty()) wanted = {CELL_NORMAL_FOOD};
            break;
        }
        const int d = choose(snake, wanted, poisonOk, random_);
        if (d != snake.direction) {
            headless::setKey(keyOf(d), true);
            headless::setKey(keyOf(d), false);
        }
    }

    static bool onBoard(std::uint32_t code) {
        for (int x = 1; x <= FIELD_LAST; ++x) {
            for (int y = 1; y <= FIELD_LAST; ++y) {
                if (board[x][y] == code) return true;
            }
        }
        return false;
    }

    static std::vector<std::uint32_t> everythingBut(std::initializer_list<std::uint32_t> left) {
        std::vector<std::uint32_t> all;
        for (std::uint32_t c = CELL_NORMAL_FOOD; c <= CELL_INVISIBLE_FOOD; ++c) {
            if (std::find(left.begin(), left.end(), c) == left.end()) all.push_back(c);
        }
        return all;
    }

    const Options& options_;
    std::mt19937 random_;
    std::int64_t gameStart_ = -1;
    std::int64_t pausedMs_ = 0;
    bool paused_ = false;
    std::uint32_t seenSteps_ = 0;
    int lastEffect_ = EFFECT_NONE;
    bool outlived_[5] = {false, false, false, false, false};
    bool diedOfPoison_ = false;
    std::string effects_;
};

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (a == "--master") o.master = true;
        else if (a == "--wall-hacker") o.wallHacker = true;
        else if (value == nullptr) return false;
        else if (a == "--level") o.level = std::atoi(argv[++i]);
        else if (a == "--bot-seed") o.botSeed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        else if (a == "--seconds") o.playMs = 1000 * std::atoll(argv[++i]);
        else if (a == "--pause-at") o.pauseAt = 1000 * std::atoll(argv[++i]);
        else if (a == "--out") o.out = argv[++i];
        else if (a == "--goal") {
            const std::string g = argv[++i];
            if (g == "play") o.goal = Goal::Play;
            else if (g == "poison") o.goal = Goal::Poison;
            else if (g == "effects") o.goal = Goal::Effects;
            else return false;
        } else return false;
    }
    return !o.out.empty() && o.level >= 0 && o.level <= 3;
}

// One game through the whole program; the replay it left, or empty.
std::string record(const Options& options, const fs::path& scratch, bool& goalMet, std::string& effects) {
    fs::remove_all(scratch / "data");
    const fs::path player = fs::path(playerFolder());
    fs::create_directories(player);
    std::ofstream(player / "CUSTOM.QZ3") << "highScore = 0\ndifficulty = " << options.level
                                         << "\nisMaster = " << (options.master ? 1 : 0)
                                         << "\nisWallHacker = " << (options.wallHacker ? 1 : 0)
                                         << "\nshowSpecial = 1\n";
    headless::reset();
    // The bot ends the recording with a time limit soon after the game;
    // a game longer than the longest goal is cut short there, with no replay.
    headless::setTimeLimit(headless::now() + 20u * 60u * 1000u);
    current = nullptr;
    fs::remove(replayPath(LAST_REPLAY));
    Bot bot(options);
    bot.start();
    try {
        runProgram();
    } catch (const headless::TimeLimitReached&) {
    }
    goalMet = bot.goalMet();
    effects = bot.effectsLine();
    std::ifstream in(replayPath(LAST_REPLAY), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: record_demo --level 0..3 [--master] [--wall-hacker] [--goal play|poison|effects]\n"
                     "                   [--bot-seed N] [--seconds S] [--pause-at S] --out FILE\n");
        return 2;
    }
    char folder[] = "/tmp/record_demo.XXXXXX";
    if (mkdtemp(folder) == nullptr) return 1;
    const fs::path scratch = folder;
    setenv("XDG_DATA_HOME", (scratch / "data").c_str(), 1);
    setenv("HOME", scratch.c_str(), 1);
    setenv("SNAKE3_DATA_DIR", SNAKE3_SOURCE_DIR, 1);
    int status = 1;
    for (int attempt = 0; attempt < 40; ++attempt, ++options.botSeed) {
        bool goalMet = false;
        std::string effects;
        const std::string bytes = record(options, scratch, goalMet, effects);
        Replay replay;
        std::string why;
        if (bytes.empty() || !decodeReplay(bytes, replay, why)) {
            std::fprintf(stderr, "record_demo: bot seed %u left no replay (effects lived through: %s) %s\n",
                         options.botSeed, effects.empty() ? "none" : effects.c_str(), why.c_str());
            continue;
        }
        const char* ends[] = {"", "death", "BACK TO MENU", "BACK TO MENU from pause"};
        std::fprintf(stderr, "record_demo: bot seed %u: %s, %s, effects lived through: %s\n", options.botSeed,
                     outcomeLine(replay.outcome).c_str(), ends[static_cast<int>(replay.outcome.end)],
                     effects.empty() ? "none" : effects.c_str());
        if (!goalMet) continue;
        std::ofstream(options.out, std::ios::binary) << bytes;
        std::printf("%s\n", outcomeLine(replay.outcome).c_str());
        status = 0;
        break;
    }
    fs::remove_all(scratch);
    return status;
}
