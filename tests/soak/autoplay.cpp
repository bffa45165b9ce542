// The autoplay bot: greedy for the nearest normal food, wary of walls and its body, with a random turn now and then.
#include "autoplay.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <sstream>
#include <vector>

#include "app/settings.h"
#include "game/board.h"
#include "game/food.h"
#include "game/game_interface.h"
#include "game/random.h"
#include "game/snake.h"
#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "platform/video.h"

namespace {

// One in this many decisions is a random turn, unchecked.
constexpr unsigned RANDOM_TURN_ODDS = 50;
// The whole canvas is compared with the grid every this many steps.
constexpr std::int64_t FULL_CANVAS_CHECK_STEPS = 64;

// Thrown by the checker and by playGame to abandon a run from any depth; runSoak catches it and
// adds the level, the switches and the game number to the text.
struct Failure {
    std::string what;
};

// Cells of the 101 x 101 grid, marked with a stamp that changes per use.
class CellMarks {
public:
    // Raising the stamp makes every old mark stale at once, so no clear has to rewrite the whole
    // array.
    void clear() { ++stamp_; }
    void mark(int x, int y) { marks_[index(x, y)] = stamp_; }
    bool marked(int x, int y) const { return marks_[index(x, y)] == stamp_; }

private:
    static int index(int x, int y) { return x * (WALL_HIGH + 1) + y; }
    std::vector<std::uint32_t> marks_ = std::vector<std::uint32_t>((WALL_HIGH + 1) * (WALL_HIGH + 1), 0);
    // Starts above the zeros in marks_, so a fresh object has no cell marked.
    std::uint32_t stamp_ = 1;
};

std::string cellText(int x, int y) {
    return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

// Cells lie 6 pixels apart, so cell (1, 2) is sampled at window pixel (16, 22). This holds only
// while the origin is the one playGame sets.
Color canvasCell(int x, int y) {
    // The cell's centre, in window pixels (drawing origin 10, 10).
    return headless::canvasPixel(6 * x + 10, 6 * y + 10);
}

bool wraps(const Snake& snake) { return snake.isWallHacker || snake.effect == EFFECT_INVINCIBLE; }

// The cell the head reaches going that way, through the wall when it may.
Cell aheadOf(const Snake& snake, int direction) {
    Cell c{snake.head->x + directionDx(direction), snake.head->y + directionDy(direction)};
    // Each axis wraps on its own, so a diagonal step out of a corner comes back in the opposite
    // corner. Without wrapping the result may be a wall cell, which safe() refuses.
    if (wraps(snake)) {
        if (c.x >= WALL_HIGH) c.x = 1;
        else if (c.x <= WALL_LOW) c.x = FIELD_LAST;
        if (c.y >= WALL_HIGH) c.y = 1;
        else if (c.y <= WALL_LOW) c.y = FIELD_LAST;
    }
    return c;
}

// Looks one step ahead and no further, so the bot can still steer into a dead end. Foods of every
// kind count as free cells.
bool safe(const Snake& snake, int direction) {
    const Cell c = aheadOf(snake, direction);
    const std::uint32_t code = board[c.x][c.y];
    if (code == CELL_WALL) return false;
    return code != CELL_SNAKE || (c.x == snake.trail->x && c.y == snake.trail->y);
}

// Counts steps: with diagonals the longer axis decides, otherwise both add up. From (10, 10) to
// (13, 14) that is 4 for a master snake and 7 for the others. A shorter way through a wall is not
// considered, even for a snake that wraps.
int distance(const Snake& snake, Cell a, Cell b) {
    const int dx = std::abs(a.x - b.x);
    const int dy = std::abs(a.y - b.y);
    return snake.isMaster ? std::max(dx, dy) : dx + dy;
}

class Bot {
public:
    // The bot draws from its own generator, so its decisions take no numbers from the game's
    // random sequence.
    explicit Bot(unsigned seed) : rng_(seed) {}

    int choose(const Snake& snake, const std::vector<Cell>& normalFoods) {
        std::vector<int> choices;
        for (int d = 1; d <= 8; ++d) {
            // Odd directions are straight and even ones diagonal, and opposite directions differ
            // by 4, such as 1 and 5 or 3 and 7. Direction 0 means the snake is not moving yet, so
            // nothing is a reverse then.
            if ((d % 2 == 0 && !snake.isMaster) || (snake.direction != 0 && std::abs(d - snake.direction) == 4)) {
                continue;  // diagonals in four-direction mode; the reverse is ignored anyway
            }
            choices.push_back(d);
        }
        if (rng_() % RANDOM_TURN_ODDS == 0) {
            return choices[rng_() % choices.size()];
        }
        const Cell head{snake.head->x, snake.head->y};
        std::optional<Cell> target;
        for (const Cell& food : normalFoods) {
            // The strict comparison keeps the first of several equally near foods, in the order
            // the checker scanned the grid.
            if (!target || distance(snake, head, food) < distance(snake, head, *target)) target = food;
        }
        // Stays the answer when no direction is safe: the snake goes straight on, or takes the
        // first choice if it has not moved yet.
        int best = snake.direction != 0 ? snake.direction : choices.front();
        int bestDistance = -1;
        for (int d : choices) {
            if (!safe(snake, d)) continue;
            // With no normal food on the board every safe direction scores 0, and the tie rule
            // below keeps the snake going straight.
            const int dist = target ? distance(snake, aheadOf(snake, d), *target) : 0;
            // A negative bestDistance means no safe direction has been found so far. On a tie the
            // current direction wins; among other equals the lowest number stays.
            if (bestDistance < 0 || dist < bestDistance || (dist == bestDistance && d == snake.direction)) {
                best = d;
                bestDistance = dist;
            }
        }
        return best;
    }

private:
    std::mt19937 rng_;
};

// What the board held before a step: every food, by cell.
struct FoodCell {
    Cell cell;
    std::uint32_t code;
};

class Checker {
public:
    // The board after a step (or at the start): everything a player could
    // notice going wrong. Collects the foods for the next step and the bot.
    void afterStep(const Snake& snake, bool alive, std::int64_t step, bool fullCanvas) {
        // Step and snake are stored before the first check because fail() puts both into its
        // message.
        step_ = step;
        snake_ = &snake;
        const Node* head = snake.head;
        // Must pass before the head's coordinates are used as indexes into the grid and the marks.
        if (head->x < 1 || head->x > FIELD_LAST || head->y < 1 || head->y > FIELD_LAST) {
            fail("the head left the field at " + cellText(head->x, head->y));
        }
        if (snake.score < 0) fail("negative score " + std::to_string(snake.score));
        if (alive && snake.length < 2) fail("a live snake of length " + std::to_string(snake.length));

        // The body list: length segments, then the trail, linked both ways.
        segments_.clear();
        int count = 0;
        for (const Node* n = head; n != snake.trail; n = n->next) {
            // The count stops a list that loops without meeting the trail: with length 5, the
            // sixth segment counted ends the walk at the next node.
            if (n == nullptr || count > snake.length) fail("the body list does not reach the trail");
            if (n->next == nullptr || n->next->prev != n) fail("the body list is not linked both ways");
            if (n->x < 1 || n->x > FIELD_LAST || n->y < 1 || n->y > FIELD_LAST) {
                fail("a segment stands outside the field at " + cellText(n->x, n->y));
            }
            segments_.mark(n->x, n->y);
            ++count;
        }
        if (count != snake.length) {
            fail("the body has " + std::to_string(count) + " segments, the length says " +
                 std::to_string(snake.length));
        }

        // Foods known before the step are still there, unless the head ate them.
        for (const FoodCell& f : foods_) {
            const bool eaten = f.cell.x == head->x && f.cell.y == head->y;
            if (!eaten && board[f.cell.x][f.cell.y] != f.code) {
                fail("the food at " + cellText(f.cell.x, f.cell.y) + " vanished without being eaten");
            }
        }

        // The grid: walls all round; on the field, the snake's cells are
        // exactly the body's; every other cell empty or a food.
        for (int i = WALL_LOW; i <= WALL_HIGH; ++i) {
            if (board[WALL_LOW][i] != CELL_WALL || board[WALL_HIGH][i] != CELL_WALL || board[i][WALL_LOW] != CELL_WALL ||
                board[i][WALL_HIGH] != CELL_WALL) {
                fail("a wall cell was overwritten");
            }
        }
        foods_.clear();
        normalFoods_.clear();
        int snakeCells = 0;
        for (int x = 1; x <= FIELD_LAST; ++x) {
            const std::uint32_t* column = board[x];
            for (int y = 1; y <= FIELD_LAST; ++y) {
                const std::uint32_t code = column[y];
                if (code == CELL_EMPTY) continue;
                if (code == CELL_SNAKE) {
                    ++snakeCells;
                } else if (isFoodCode(code)) {
                    foods_.push_back({{x, y}, code});
                    if (code == CELL_NORMAL_FOOD) normalFoods_.push_back({x, y});
                } else {
                    fail("cell " + cellText(x, y) + " holds the unknown code " + std::to_string(code));
                }
            }
        }
        // Foods are compared with the canvas after every step, by the one pixel at the cell's
        // centre.
        for (const FoodCell& f : foods_) {
            if (segments_.marked(f.cell.x, f.cell.y)) fail("a food lies under a segment at " + cellText(f.cell.x, f.cell.y));
            if (canvasCell(f.cell.x, f.cell.y) != foodColor(static_cast<int>(f.code))) {
                fail("the food at " + cellText(f.cell.x, f.cell.y) + " is not drawn in its colour");
            }
        }
        const Node* trail = snake.trail;
        if (alive) {
            // Every cell the grid should mark is marked, and there are no others.
            expected_.clear();
            int expectedCells = 0;
            for (const Node* n = head; n != trail; n = n->next) {
                // Several segments may share a cell, which the grid marks just once. Ten segments
                // with two on the same cell make nine expected cells.
                if (expected_.marked(n->x, n->y)) continue;
                expected_.mark(n->x, n->y);
                ++expectedCells;
                if (board[n->x][n->y] != CELL_SNAKE) {
                    fail("the segment's cell " + cellText(n->x, n->y) + " is not marked on the grid");
                }
            }
            // Every body cell was found marked above, so equal counts prove that no stray snake
            // cell is left on the grid.
            if (snakeCells != expectedCells) {
                fail(std::to_string(snakeCells) + " snake cells on the grid for a body on " +
                     std::to_string(expectedCells) + " cells");
            }
        }
        if (fullCanvas) {
            for (int x = 1; x <= FIELD_LAST; ++x) {
                for (int y = 1; y <= FIELD_LAST; ++y) {
                    // A dead snake is drawn whole, on the cell its trail stands on too.
                    const bool deadTrail = !alive && x == trail->x && y == trail->y;
                    if (board[x][y] == CELL_EMPTY && canvasCell(x, y) != 0 && !deadTrail) {
                        fail("the empty cell " + cellText(x, y) + " is not black");
                    }
                }
            }
        }
        // The tail's last cell is tested after every step of a live snake, so a missed erase shows
        // at once and not first at the next full canvas pass. A segment may have moved onto that
        // cell, and then it is rightly not black.
        if (alive && canvasCell(trail->x, trail->y) != 0 && !segments_.marked(trail->x, trail->y) &&
            (trail->x != head->x || trail->y != head->y)) {
            fail("the cell the tail left is not black at " + cellText(trail->x, trail->y));
        }
    }

    const std::vector<Cell>& normalFoods() const { return normalFoods_; }
    // Needed before the first check of a new game; otherwise the last game's foods would be
    // reported as vanished from the new board.
    void forgetFoods() { foods_.clear(); }

private:
    [[noreturn]] void fail(const std::string& what) {
        std::string body;
        if (snake_ != nullptr) {
            int shown = 0;
            // Stops at a null link and after 12 nodes, so that even a broken or looping list can
            // be printed.
            for (const Node* n = snake_->head; n != nullptr && shown < 12; n = n->next, ++shown) {
                body += " " + cellText(n->x, n->y);
            }
            body = " (effect " + std::to_string(snake_->effect) + ", direction " +
                   std::to_string(snake_->direction) + ", length " + std::to_string(snake_->length) +
                   ", body from the head:" + body + ")";
        }
        throw Failure{"step " + std::to_string(step_) + ": " + what + body};
    }
    // Points at the snake of the running game, a local of playGame, and is set anew by each
    // afterStep; it must not be used between games.
    const Snake* snake_ = nullptr;

    CellMarks segments_;
    CellMarks expected_;
    std::vector<FoodCell> foods_;
    std::vector<Cell> normalFoods_;
    std::int64_t step_ = 0;
};

// One game from the first food to death or the step limit.
void playGame(GameInterface& screen, Bot& bot, Checker& checker, std::int64_t maxSteps, LevelFigures& figures) {
    // A fresh clock and window for each game, so that the sound log does
    // not grow over thousands of games.
    headless::reset();
    if (!openWindow(WINDOW_WIDTH, WINDOW_HEIGHT, 0)) throw Failure{"no headless window: " + windowError()};
    setOrigin(10, 10);
    Snake snake;
    screen.newGame(snake);
    screen.spawnFood(static_cast<int>(CELL_NORMAL_FOOD));
    checker.forgetFoods();
    // Checks the starting board as step 0 and also fills the food list that the bot's first choice
    // reads.
    checker.afterStep(snake, true, 0, true);
    const std::int64_t start = elapsedMs();
    std::int64_t steps = 0;
    for (;;) {
        snake.nextDirection = bot.choose(snake, checker.normalFoods());
        // Wait, on the virtual clock, until the step is due.
        const std::int64_t wait = snake.direction % 2 == 1 ? snake.delay
                                                           : static_cast<std::int64_t>(snake.delay * 1.414);
        const std::int64_t due = snake.lastStep + wait - elapsedMs();
        if (due > 0) headless::advance(static_cast<std::uint64_t>(due));
        int result = snake.step();
        // Makes up what the estimate fell short by, one virtual millisecond at a time.
        while (result == STEP_NOT_DUE) {
            headless::advance(1);
            result = snake.step();
        }
        // New food is placed before the check, so the checker verifies it and the bot can head for
        // it in its next choice.
        if (result == static_cast<int>(CELL_NORMAL_FOOD)) screen.spawnAfterMeal();
        const bool alive = result != STEP_DEAD;
        if (alive) ++steps;
        // The step that kills is not counted in steps, but it gets a full canvas check whatever
        // the count is.
        checker.afterStep(snake, alive, steps, !alive || steps % FULL_CANVAS_CHECK_STEPS == 0);
        if (!alive) break;
        if (steps >= maxSteps) {
            ++figures.capped;
            break;
        }
    }
    // Reached only when no check failed; a game cut short by a Failure adds nothing to the
    // figures.
    ++figures.games;
    figures.score += snake.score;
    figures.steps += steps;
    figures.ms += elapsedMs() - start;
}

}  // namespace

std::int64_t SoakFigures::games() const {
    std::int64_t n = 0;
    for (const LevelFigures& level : levels) n += level.games;
    return n;
}

std::string SoakFigures::describe() const {
    std::ostringstream out;
    out << games() << " games\n";
    for (int level = 0; level < LEVEL_COUNT; ++level) {
        const LevelFigures& f = levels[static_cast<std::size_t>(level)];
        // Skipping unplayed levels also keeps the means below from dividing by zero.
        if (f.games == 0) continue;
        char line[200];
        std::snprintf(line, sizeof line,
                      "%-9s %6lld games  mean score %8.1f  mean survival %7.1f steps (%6.1f s of play)  capped %lld\n",
                      std::string(LEVEL_NAMES[level].begin(), LEVEL_NAMES[level].end()).c_str(),
                      static_cast<long long>(f.games), static_cast<double>(f.score) / static_cast<double>(f.games),
                      static_cast<double>(f.steps) / static_cast<double>(f.games),
                      static_cast<double>(f.ms) / 1000.0 / static_cast<double>(f.games),
                      static_cast<long long>(f.capped));
        out << line;
    }
    return out.str();
}

// Stops at the first failure, reports it through the callback once and returns the figures
// gathered so far. Both random sequences run on from game to game, so repeating a failure takes
// the same run from its start, not just the one game with the seed.
SoakFigures runSoak(const SoakOptions& options, const std::function<void(const std::string&)>& fail) {
    SoakFigures figures;
    seedGameRandom(options.seed);
    Bot bot(options.seed);
    Checker checker;
    GameInterface screen;
    constexpr int CONFIGURATIONS = LEVEL_COUNT * 8;
    // The low three bits are the switches and the rest is the level: configuration 5 is level 0
    // with master and special on and wall hacker off.
    for (int configuration = 0; configuration < CONFIGURATIONS; ++configuration) {
        const int level = configuration / 8;
        settings.difficulty = level;
        settings.isMaster = (configuration & 1) != 0;
        settings.isWallHacker = (configuration & 2) != 0;
        settings.showSpecial = (configuration & 4) != 0;
        if (!loadDifficulty()) {
            fail("cannot load the level " + std::to_string(level));
            return figures;
        }
        // The remainder goes to the first configurations, one game each. With 40 configurations,
        // 100 games would give the first 20 three games and the others two.
        const std::int64_t games =
            options.games / CONFIGURATIONS + (configuration < options.games % CONFIGURATIONS ? 1 : 0);
        for (std::int64_t g = 0; g < games; ++g) {
            try {
                playGame(screen, bot, checker, options.maxSteps, figures.levels[static_cast<std::size_t>(level)]);
            } catch (const Failure& failure) {
                fail("level " + std::to_string(level) + ", switches master " + std::to_string(settings.isMaster) +
                     " wall hacker " + std::to_string(settings.isWallHacker) + " special " +
                     std::to_string(settings.showSpecial) + ", game " + std::to_string(g) + ": " + failure.what);
                return figures;
            }
        }
    }
    return figures;
}
